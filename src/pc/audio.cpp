// SPDX-License-Identifier: GPL-2.0-or-later
// The mixer: sources into floats, clipped to 16-bit stereo for the sinks.
#include "pc/audio.h"

#include <algorithm>
#include <cmath>

#include "pc/machine.h"

namespace pc {
namespace {

// Turns machine time into sound. Audio listens to the clock, and advance_to mixes from frames_,
// the frames already made, up to the frame due now. The sources share one zeroed float buffer,
// which is then clipped, converted and passed to the sinks. Both are held as plain pointers, so
// they must be removed before they die.
constexpr std::size_t kChunkFrames = 4096;

const MachinePart audio_part("audio", [] { audio().reset(); });

template <typename T>
void erase_value(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

Audio::Audio() {
  clock().add_listener(this);
}

void Audio::reset() {
  // Skips to the present, so time already past is not mixed later.
  frames_ = frame_at(clock().now());
}

void Audio::add_source(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void Audio::remove_source(AudioSource* s) {
  erase_value(sources_, s);
}
void Audio::add_sink(AudioSink* s) {
  if (std::find(sinks_.begin(), sinks_.end(), s) == sinks_.end()) sinks_.push_back(s);
}
void Audio::remove_sink(AudioSink* s) {
  erase_value(sinks_, s);
}

void Audio::advance_to(Micros now) {
  std::uint64_t target = frame_at(now);
  while (frames_ < target) {
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(target - frames_, kChunkFrames));
    mix_.assign(n * 2, 0.0f);
    // A source may leave the mixer while it mixes (a fade that has played out).
    mixing_ = sources_;
    for (auto* s : mixing_) s->mix(mix_.data(), n);
    frames_ += n;
    if (sinks_.empty()) continue;
    pcm_.resize(n * 2);
    for (std::size_t i = 0; i < n * 2; ++i) {
      float v = std::clamp(mix_[i], -1.0f, 1.0f);
      pcm_[i] = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
    }
    for (auto* k : sinks_) k->write(pcm_.data(), n);
  }
}

Audio& audio() {
  static Audio a;
  return a;
}

}  // namespace pc
