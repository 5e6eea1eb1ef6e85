// SPDX-License-Identifier: GPL-2.0-or-later
// The output stage's filters, in single-precision arithmetic without library calls, so the
// samples are the same wherever the program is built (natively and in the page).
#include "pc/sbk/card_output.h"

#include <algorithm>
#include <cmath>

namespace pc::sbk {
namespace {

// Two poles at 20 Hz (1 - 2 pi 20 / 44100), the coupling capacitors before and after the
// card's amplifier: they keep the chips' DC off the line. The half-sine and pulse waveforms
// step their offset at every note by up to a tenth of a voice's swing; with the poles at a
// few Hz the steps, and the bass drum's thump near 30 Hz, stayed in 100 ms windows by
// hundreds of LSB; at 20 Hz two poles lose 2 dB at 41 Hz (E1) and 0.5 dB at 82 Hz.
constexpr float kHighPassPole = 0.99715f;
// The limiter lets go with a time constant of about 50 ms.
constexpr float kLimiterRelease = 1.0f / 2205.0f;

}  // namespace

float CardOutput::Side::high_pass(float x) {
  float y1 = x - in + kHighPassPole * out1;
  float y2 = y1 - out1 + kHighPassPole * out2;
  in = x;
  out1 = y1;
  out2 = y2;
  return y2;
}

void CardOutput::reset() {
  side_[0] = side_[1] = Side{};
  limit_ = 1.0f;
  fade_left_ = 0;
}

void CardOutput::fade_out() {
  if (fade_left_ == 0) fade_left_ = kFadeFrames;
}

void CardOutput::process(float* samples, std::size_t frames) {
  // The state in scalar locals, so it stays in registers: the samples are floats too, and the
  // compiler would otherwise store and reload the members (or arrays) at every sample.
  Side left = side_[0], right = side_[1];
  float limit = limit_;
  const float gain = gain_;
  std::size_t fade = fade_left_;
  for (std::size_t i = 0; i < frames; ++i) {
    float* frame = samples + 2 * i;
    float l = left.high_pass(frame[0] * gain), r = right.high_pass(frame[1] * gain);
    float peak = std::max(std::fabs(l), std::fabs(r));  // exact: the sign bit cleared
    // Both sides by the same gain, so the stereo picture holds: down at once to what keeps
    // the peak under the ceiling, back up slowly.
    if (limit < 1.0f) limit += (1.0f - limit) * kLimiterRelease;
    if (peak * limit > kCeiling) limit = kCeiling / peak;
    float g = limit;
    if (fade > 0) {
      g *= static_cast<float>(fade - 1) / static_cast<float>(kFadeFrames);
      --fade;
    }
    frame[0] = l * g;
    frame[1] = r * g;
  }
  side_[0] = left;
  side_[1] = right;
  limit_ = limit;
  fade_left_ = fade;
}

}  // namespace pc::sbk
