// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's sound output: sources (speaker, synthesizer) mixed in machine time and
// handed to sinks (the window's audio device, a WAV file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/clock.h"

namespace pc {

inline constexpr int kSampleRate = 44100;  // frames per second, stereo

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds the source's next `frames` frames (interleaved left, right, about -1..1) into out.
  virtual void mix(float* out, std::size_t frames) = 0;
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void write(const std::int16_t* stereo, std::size_t frames) = 0;
};

// Renders exactly the frames that machine time has reached, so a headless run's sound is
// the same on every run. Sources are always rendered, with or without a sink: a tune's
// progress is its rendered sound.
class Audio final : public TimeListener {
 public:
  Audio();
  void reset();

  void add_source(AudioSource* s);
  void remove_source(AudioSource* s);
  void add_sink(AudioSink* s);
  void remove_sink(AudioSink* s);
  bool has_sink() const { return !sinks_.empty(); }
  // Set by a front end whose audio device could not be opened: the sound card's driver then
  // cannot start. Headless runs always have an output (a WAV file or nothing).
  void set_output_unavailable(bool unavailable) { output_unavailable_ = unavailable; }
  bool output_unavailable() const { return output_unavailable_; }

  void advance_to(Micros now) override;
  std::uint64_t frames_rendered() const { return frames_; }

 private:
  std::vector<AudioSource*> sources_;
  std::vector<AudioSource*> mixing_;
  std::vector<AudioSink*> sinks_;
  std::uint64_t frames_ = 0;
  bool output_unavailable_ = false;
  std::vector<float> mix_;
  std::vector<std::int16_t> pcm_;
};

Audio& audio();

// Frame index that machine time t falls in.
inline std::uint64_t frame_at(Micros t) {
  return static_cast<std::uint64_t>(t) * kSampleRate / 1000000u;
}

}  // namespace pc
