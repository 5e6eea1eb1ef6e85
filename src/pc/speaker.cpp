// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's tone events and their square wave.
#include "pc/speaker.h"

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/volume.h"

namespace pc {
namespace {

// A beep as loud as the music test's tunes: -27 dB of full scale (RMS), where the demo's
// tunes sit at -30 to -26; as if the speaker came through the card's mixer, not 11 dB above
// the music as at 0.2.
constexpr float kLevel = 0.045f;
constexpr Micros kShortToneUs = 150000;  // a beep, not a tune

const MachinePart speaker_part("speaker", [] { speaker().reset(); });

}  // namespace

Speaker::Speaker() {
  audio().add_source(this);
}

void Speaker::reset() {
  frequency_ = 0;
  phase_ = 0.0;
  tones_.clear();
  attention_signals_ = 0;
  fanfares_ = 0;
  last_signal_ = Signal::kNone;
  attention_at_fanfare_ = 0;
}

void Speaker::recognise_signal() {
  std::size_t n = tones_.size();
  if (n < 4 || tones_[n - 1].frequency_hz != 0) return;
  const Tone* t = &tones_[n - 4];
  auto short_from = [&](int i) { return t[i + 1].start - t[i].start <= kShortToneUs; };
  if (!short_from(0) || !short_from(1) || !short_from(2)) return;
  if (t[0].frequency_hz != 0 && t[1].frequency_hz == 0 && t[2].frequency_hz == t[0].frequency_hz) {
    ++attention_signals_;
    last_signal_ = Signal::kAttention;
    if (signal_hook_) signal_hook_(last_signal_);
  } else if (t[0].frequency_hz != 0 && t[0].frequency_hz < t[1].frequency_hz &&
             t[1].frequency_hz < t[2].frequency_hz) {
    ++fanfares_;
    last_signal_ = Signal::kFanfare;
    attention_at_fanfare_ = attention_signals_;
    if (signal_hook_) signal_hook_(last_signal_);
  }
}

void Speaker::set_frequency(unsigned hz) {
  clock().sync_listeners();  // the old tone sounds up to this moment
  if (hz == frequency_) return;
  frequency_ = hz;
  tones_.push_back({clock().now(), hz});
  recognise_signal();
}

void Speaker::mix(float* out, std::size_t frames) {
  if (frequency_ == 0) {
    phase_ = 0.0;
    return;
  }
  double step = static_cast<double>(frequency_) / kSampleRate;
  const float level = kLevel * volume_gain(volumes().speaker);
  for (std::size_t i = 0; i < frames; ++i) {
    float v = phase_ < 0.5 ? level : -level;
    out[2 * i] += v;
    out[2 * i + 1] += v;
    phase_ += step;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

Speaker& speaker() {
  static Speaker s;
  return s;
}

}  // namespace pc

namespace dos {

// The PIT divides 1193182 Hz; frequencies below 19 Hz cannot be set and sound as the lowest.
void sound(unsigned frequency_hz) {
  pc::speaker().set_frequency(frequency_hz < 19 ? 19 : frequency_hz);
}
void nosound() {
  pc::speaker().set_frequency(0);
}

}  // namespace dos
