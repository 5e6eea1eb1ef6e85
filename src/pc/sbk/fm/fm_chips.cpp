// SPDX-License-Identifier: GPL-2.0-or-later
// The chips over libadplug: Nuked OPL3 for the OPL3, one mono core per OPL2.
#include "pc/sbk/fm/fm_chips.h"

#include <adplug/emuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include "pc/audio.h"

namespace pc::sbk {

// Chosen in docs/decisions-sound.md.
const Opl2Core kOpl2Core = Opl2Core::kWoody;

namespace {

constexpr int kWaveformSelect = 0x01;
constexpr int kWaveformsEnabled = 0x20;
constexpr int kOpl3Mode = 0x05;       // in the second register bank
constexpr int kFourOperators = 0x04;  // in the second register bank
constexpr int kRhythmDepth = 0xBD;
// The keyboard split (note select): which frequency bit picks the key-scale rate's half of
// an octave. GENMIDI banks were voiced with it set, as their engine writes at start.
constexpr int kKeyboardSplit = 0x08;
constexpr int kNoteSelect = 0x40;

// Each core gives a full-scale sine of one voice as about +-4,085 of 16 bits, as the chip's
// own DAC did; twice that brings the test tunes near the soundfont's loudness, far from the
// mixer's limits.
constexpr float kGain = 2.0f / 32768;

std::unique_ptr<Copl> make_opl2(Opl2Core core) {
  switch (core) {
    case Opl2Core::kMame:
      return std::make_unique<CEmuopl>(kSampleRate, true, false);
    case Opl2Core::kWoody:
      return std::make_unique<CWemuopl>(kSampleRate, true, false);
    case Opl2Core::kNukedAsOpl2:
      return std::make_unique<CNemuopl>(kSampleRate);
  }
  return nullptr;
}

}  // namespace

FmChips::FmChips(FmChipSet set, Opl2Core opl2) : set_(set), opl2_(opl2) {
  if (set == FmChipSet::kOpl3) {
    chips_[0] = std::make_unique<CNemuopl>(kSampleRate);
  } else {
    chips_[0] = make_opl2(opl2);
    if (set == FmChipSet::kTwoOpl2) chips_[1] = make_opl2(opl2);
  }
  reset();
}

FmChips::~FmChips() = default;

void FmChips::reset(std::uint8_t depth) {
  for (auto& chip : chips_) {
    if (!chip) continue;
    chip->init();
    chip->write(kWaveformSelect, kWaveformsEnabled);
    chip->write(kKeyboardSplit, kNoteSelect);
    chip->write(kRhythmDepth, depth);
  }
  if (set_ == FmChipSet::kOpl3) {
    chips_[0]->setchip(1);
    chips_[0]->write(kOpl3Mode, 0x01);
    chips_[0]->write(kFourOperators, 0x00);
    chips_[0]->setchip(0);
  }
}

void FmChips::write(int chip, int reg, int value) {
  if (log_)
    log_->push_back({frames_, static_cast<std::uint8_t>(chip), static_cast<std::uint8_t>(reg),
                     static_cast<std::uint8_t>(value)});
  if (set_ == FmChipSet::kOpl3) {
    chips_[0]->setchip(chip);
    chips_[0]->write(reg, value);
  } else if (chips_[chip]) {
    chips_[chip]->write(reg, value);
  }
}

void FmChips::render_mono(int chip, std::vector<std::int16_t>& out, std::size_t frames) {
  auto n = static_cast<int>(frames);
  if (opl2_ != Opl2Core::kNukedAsOpl2) {
    out.resize(frames);
    chips_[chip]->update(out.data(), n);
    return;
  }
  // Nuked renders both sides, which are the same outside the OPL3's mode.
  out.resize(2 * frames);
  chips_[chip]->update(out.data(), n);
  for (std::size_t i = 0; i < frames; ++i) out[i] = out[2 * i];
}

void FmChips::render(float* out, std::size_t frames) {
  if (frames == 0) return;
  frames_ += frames;
  if (set_ == FmChipSet::kOpl3) {
    // Nuked OPL3 renders left and right interleaved.
    left_.resize(2 * frames);
    chips_[0]->update(left_.data(), static_cast<int>(frames));
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] += left_[i] * kGain;
    return;
  }
  render_mono(0, left_, frames);
  if (set_ == FmChipSet::kOneOpl2) {
    for (std::size_t i = 0; i < frames; ++i) {
      float v = left_[i] * kGain;
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
    return;
  }
  render_mono(1, right_, frames);
  for (std::size_t i = 0; i < frames; ++i) {
    out[2 * i] += left_[i] * kGain;
    out[2 * i + 1] += right_[i] * kGain;
  }
}

}  // namespace pc::sbk
