// SPDX-License-Identifier: GPL-2.0-or-later
// Plays a tune's events into a synthesizer at their exact frames of the audio stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/sbk/midi_file.h"

namespace pc::sbk {

// Where the sequencer's messages go and where the sound comes from.
class MidiOut {
 public:
  virtual ~MidiOut() = default;
  virtual void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
  // Adds the next frames of sound (interleaved stereo) into out.
  virtual void render(float* out, std::size_t frames) = 0;
};

// The card's MIDI port: how many events it takes at once and how many a second after that.
// Well above what a MIDI cable carries (about 1,000 a second), so no playable tune waits;
// a tune that crowds more into an instant has the rest sent as the port frees up, so no tune
// can cost more than this a second, however it is written or however often it restarts.
inline constexpr std::uint64_t kPortBurstEvents = 256;
inline constexpr std::uint64_t kPortEventsPerSecond = 4096;

class Sequencer {
 public:
  Sequencer();
  void load(Tune tune);  // replaces the tune; stopped
  void load(std::shared_ptr<const Tune> tune);
  void clear();
  bool loaded() const { return tune_ != nullptr; }
  void start();  // from the beginning
  void stop();
  bool playing() const { return playing_; }
  // Frames played since start; the tune ends when this reaches end_frame() and every event
  // has been sent.
  std::uint64_t position() const { return position_; }
  std::uint64_t end_frame() const { return end_frame_; }
  // Power-on: no tune, the port idle (its whole burst free).
  void reset();

  // Renders `frames` frames through `out`, sending each event at its own frame (or as soon
  // after as the port takes it). The tune stops by itself at its end; the synthesizer keeps
  // sounding (release tails).
  void mix(float* out, std::size_t frames, MidiOut& synth);

 private:
  void dispatch_due(MidiOut& synth);
  std::uint64_t frames_to_next_step() const;
  void pass_frames(std::uint64_t frames);

  std::shared_ptr<const Tune> tune_;
  bool playing_ = false;
  std::size_t next_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t end_frame_ = 0;
  // The port's free room in events x kSampleRate: an event takes kSampleRate, a frame gives
  // back kPortEventsPerSecond. It belongs to the port, so a restart does not refill it.
  std::uint64_t port_room_;
};

// The frame (from the tune's start) on which an event at time t falls.
std::uint64_t frame_of(Micros t);

}  // namespace pc::sbk
