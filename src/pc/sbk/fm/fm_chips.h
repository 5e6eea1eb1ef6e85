// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chips of a Sound Blaster, emulated by libadplug's cores and rendered at the mixer's
// rate: one OPL2 (YM3812, mono), two OPL2 (one per side) or one OPL3 (YMF262) in its OPL3
// mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Copl;

namespace pc::sbk {

enum class FmChipSet : std::uint8_t { kOneOpl2, kTwoOpl2, kOpl3 };

// The cores an OPL2 can be emulated with. The card uses kOpl2Core; the others are here to be
// measured against it (bench/bench_fm.cpp).
enum class Opl2Core : std::uint8_t { kMame, kWoody, kNukedAsOpl2 };
extern const Opl2Core kOpl2Core;

inline constexpr int kVoicesPerBank = 9;  // two-operator channels per chip or register bank

// One register write, at the frame of the chips' output it came before.
struct FmRegisterWrite {
  std::uint64_t frame;
  std::uint8_t chip;
  std::uint8_t reg;
  std::uint8_t value;
};

class FmChips {
 public:
  explicit FmChips(FmChipSet set, Opl2Core opl2 = kOpl2Core);
  ~FmChips();
  FmChips(const FmChips&) = delete;
  FmChips& operator=(const FmChips&) = delete;

  FmChipSet set() const { return set_; }
  int voices() const { return set_ == FmChipSet::kOneOpl2 ? kVoicesPerBank : 2 * kVoicesPerBank; }

  // Power-on, then the set's mode: waveforms enabled, the OPL3's own mode, `depth` in BDh.
  void reset(std::uint8_t depth = 0);
  // A register of chip 0 or 1 (the OPL3's two register banks).
  void write(int chip, int reg, int value);
  // Adds the next frames (interleaved left and right) into out.
  void render(float* out, std::size_t frames);

  // For measuring the cores alone (bench/bench_fm.cpp): every later write() goes into *log
  // too, at the frame it falls on; null stops it.
  void record_writes(std::vector<FmRegisterWrite>* log) {
    log_ = log;
    frames_ = 0;
  }

 private:
  void render_mono(int chip, std::vector<std::int16_t>& out, std::size_t frames);

  FmChipSet set_;
  Opl2Core opl2_;
  std::unique_ptr<Copl> chips_[2];
  std::vector<std::int16_t> left_, right_;
  std::vector<FmRegisterWrite>* log_ = nullptr;
  std::uint64_t frames_ = 0;
};

}  // namespace pc::sbk
