// Plays a tune's events into a synthesizer at their exact frames of the audio stream.
#pragma once

#include <cstddef>
#include <cstdint>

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

class Sequencer {
 public:
  void load(Tune tune);  // replaces the tune; stopped
  void clear();
  bool loaded() const { return loaded_; }
  void start();  // from the beginning
  void stop();
  bool playing() const { return playing_; }
  // Frames played since start; the tune ends when this reaches end_frame().
  std::uint64_t position() const { return position_; }
  std::uint64_t end_frame() const { return end_frame_; }

  // Renders `frames` frames through `out`, sending each event at its own frame. The tune
  // stops by itself at its end; the synthesizer keeps sounding (release tails).
  void mix(float* out, std::size_t frames, MidiOut& synth);

 private:
  void dispatch_due(MidiOut& synth);

  Tune tune_;
  bool loaded_ = false;
  bool playing_ = false;
  std::size_t next_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t end_frame_ = 0;
};

// The frame (from the tune's start) on which an event at time t falls.
std::uint64_t frame_of(Micros t);

}  // namespace pc::sbk
