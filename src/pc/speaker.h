// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker: a square wave at the frequency of the last sound(), silent after nosound().
#pragma once

#include <functional>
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

  // Signals recognised as they end, counted since reset: two short beeps of one pitch with a
  // short pause between (a program calling for attention, e.g. for the next disk), and three
  // short tones rising without a pause (a fanfare: something finished).
  unsigned attention_signals() const { return attention_signals_; }
  unsigned fanfares() const { return fanfares_; }
  // The kind of the last signal recognised.
  enum class Signal { kNone, kAttention, kFanfare };
  Signal last_signal() const { return last_signal_; }
  // attention_signals() as it was when the last fanfare sounded (0 before any).
  unsigned attention_signals_at_fanfare() const { return attention_at_fanfare_; }

  // Called with each signal as it is recognised (nullptr: nothing is called).
  void set_signal_hook(std::function<void(Signal)> hook) { signal_hook_ = std::move(hook); }

  void mix(float* out, std::size_t frames) override;

 private:
  unsigned frequency_ = 0;
  double phase_ = 0.0;
  std::vector<Tone> tones_;
  unsigned attention_signals_ = 0;
  unsigned fanfares_ = 0;
  Signal last_signal_ = Signal::kNone;
  unsigned attention_at_fanfare_ = 0;
  std::function<void(Signal)> signal_hook_;

  void recognise_signal();
};

Speaker& speaker();

}  // namespace pc
