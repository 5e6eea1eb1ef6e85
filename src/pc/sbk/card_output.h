// SPDX-License-Identifier: GPL-2.0-or-later
// The card's output stage, between its synthesizer and the machine's mixer: the music
// volume, the coupling capacitors' high-pass, a limiter that keeps the loudest chord below
// full scale, and the short fade of a stop.
#pragma once

#include <cstddef>

namespace pc::sbk {

class CardOutput {
 public:
  void reset();                                // power-on: no history, no fade (the volume stays)
  void set_gain(float gain) { gain_ = gain; }  // the music volume's amplitude

  // Ramps the output down to silence over the next kFadeFrames frames; fading() until then.
  void fade_out();
  bool fading() const { return fade_left_ > 0; }
  std::size_t fade_frames_left() const { return fade_left_; }

  // Processes `frames` interleaved stereo frames in place.
  void process(float* samples, std::size_t frames);

  static constexpr std::size_t kFadeFrames = 441;  // 10 ms
  static constexpr float kCeiling = 0.97f;         // the limiter never lets a sample past it

 private:
  float gain_ = 1.0f;
  // Two one-pole high-passes in a row, for each side.
  struct Side {
    float in = 0, out1 = 0, out2 = 0;  // the last input, each stage's last output
    float high_pass(float x);
  };
  Side side_[2];
  float limit_ = 1.0f;  // the limiter's gain
  std::size_t fade_left_ = 0;
};

}  // namespace pc::sbk
