// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker: a square wave at the frequency of the last sound(), silent after nosound().
#pragma once

#include <vector>

#include "pc/audio.h"

namespace pc {

class Speaker final : public AudioSource {
 public:
  struct Tone {
    Micros start;
    unsigned frequency_hz;  // 0: silence
  };

  Speaker();
  void reset();
  void set_frequency(unsigned hz);  // at the current machine time
  unsigned frequency() const { return frequency_; }
  // Every change of tone since reset, in machine time (for tests and tools).
  const std::vector<Tone>& tones() const { return tones_; }

  void mix(float* out, std::size_t frames) override;

 private:
  unsigned frequency_ = 0;
  double phase_ = 0.0;
  std::vector<Tone> tones_;
};

Speaker& speaker();

}  // namespace pc
