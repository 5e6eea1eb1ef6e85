// SPDX-License-Identifier: GPL-2.0-or-later
// Listening to the FM synthesizer in tests: a small bank of known patches, rendering MIDI
// messages into samples, and the power of a tone or a stretch of one side.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "pc/audio.h"
#include "pc/sbk/fm/fm_bank.h"
#include "pc/sbk/fm/fm_synthesizer.h"

namespace qtest {

inline constexpr int kSine = 0;      // program: a carrier alone, as near a sine as the chip goes
inline constexpr int kBright = 1;    // program: the same carrier strongly modulated
inline constexpr int kLayered = 2;   // program: the sine with a second layer an octave up
inline constexpr int kDrumKey = 38;  // percussion key: always plays note 72
inline constexpr int kDrumNote = 72;

inline pc::sbk::FmOperator steady_operator(std::uint8_t level) {
  pc::sbk::FmOperator op;
  op.characteristic = 0x21;   // sustained, multiple 1
  op.scale_level = level;     // no key scaling
  op.attack_decay = 0xF0;     // fastest attack, no decay
  op.sustain_release = 0x08;  // full sustain; a release of a few hundred milliseconds
  return op;
}

inline std::shared_ptr<const pc::sbk::FmBank> listening_bank() {
  auto bank = std::make_shared<pc::sbk::FmBank>();
  pc::sbk::FmPatch sine;
  sine.sounds = true;
  sine.layers[0].modulator = steady_operator(0x3F);
  sine.layers[0].carrier = steady_operator(0x00);
  pc::sbk::FmPatch bright = sine;
  bright.layers[0].modulator = steady_operator(0x08);
  bank->melodic[kSine] = sine;
  bank->melodic[kBright] = bright;
  pc::sbk::FmPatch layered = sine;
  layered.two_layers = true;
  layered.layers[1] = sine.layers[0];
  layered.layers[1].note_offset = 12;
  bank->melodic[kLayered] = layered;
  pc::sbk::FmPatch drum = sine;
  drum.fixed_note = true;
  drum.note = kDrumNote;
  bank->percussion[kDrumKey] = drum;
  return bank;
}

struct Message {
  std::uint8_t status, data1, data2;
};

// Interleaved stereo, appended to as the synthesizer plays.
class Listener {
 public:
  explicit Listener(pc::sbk::FmChipSet set) : synth(set, listening_bank()) {}

  void send(std::initializer_list<Message> messages) {
    for (const auto& m : messages) synth.send(m.status, m.data1, m.data2);
  }
  // The next ms milliseconds of sound.
  void play(double ms) {
    std::size_t frames = static_cast<std::size_t>(ms * pc::kSampleRate / 1000);
    std::size_t at = samples.size();
    samples.resize(at + 2 * frames);
    synth.render(samples.data() + at, frames);
  }
  std::size_t frames() const { return samples.size() / 2; }

  // Power of a tone of hz on one side (0 left, 1 right) over frames [from, to), with a Hann
  // window, relative to a full-scale sine.
  double tone(int side, double hz, std::size_t from, std::size_t to) const {
    const double pi = 3.14159265358979323846;
    double re = 0, im = 0, weight = 0;
    for (std::size_t i = from; i < to; ++i) {
      double w = 0.5 - 0.5 * std::cos(2 * pi * double(i - from) / double(to - from));
      double v = samples[2 * i + static_cast<std::size_t>(side)] * w;
      double phase = 2 * pi * hz * double(i) / pc::kSampleRate;
      re += v * std::cos(phase);
      im += v * std::sin(phase);
      weight += w;
    }
    return 4 * (re * re + im * im) / (weight * weight);
  }
  // Mean power of one side over frames [from, to).
  double power(int side, std::size_t from, std::size_t to) const {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
      double v = samples[2 * i + static_cast<std::size_t>(side)];
      sum += v * v;
    }
    return sum / double(to - from);
  }

  pc::sbk::FmSynthesizer synth;
  std::vector<float> samples;
};

inline double note_hz(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12);
}

inline double decibels(double power_ratio) {
  return 10 * std::log10(power_ratio + 1e-30);
}

}  // namespace qtest
