// SPDX-License-Identifier: GPL-2.0-or-later
// The tables behind frequency_of and attenuation_of, computed by the compiler with plain
// arithmetic.
#include "pc/sbk/fm/fm_tables.h"

#include <array>

namespace pc::sbk {
namespace {

namespace fm_math {

constexpr double kLn2 = 0.693147180559945309417;
constexpr double kLn10 = 2.302585092994045684018;

// e^y by its series, for 0 <= y < 1.
constexpr double exp_series(double y) {
  double sum = 1, term = 1;
  for (int n = 1; n < 30; ++n) {
    term *= y / n;
    sum += term;
  }
  return sum;
}

// ln y for y >= 1: y = 2^k m with 1 <= m < 2, then ln m = 2 atanh((m - 1) / (m + 1)).
constexpr double log_of(double y) {
  int k = 0;
  while (y >= 2) {
    y /= 2;
    ++k;
  }
  double z = (y - 1) / (y + 1), z2 = z * z, term = z, sum = 0;
  for (int n = 1; n < 60; n += 2) {
    sum += term / n;
    term *= z2;
  }
  return k * kLn2 + 2 * sum;
}

constexpr int round_to_int(double v) {
  return static_cast<int>(v + 0.5);
}

}  // namespace fm_math

// The chip's frequency number at block 0 is f * 2^20 / 49716 for a tone of f Hz.
constexpr double kChipClockHz = 49716.0;
constexpr double kNoteZeroHz = 8.17579891564370984;  // 440 Hz * 2^(-69/12)

// For each 64th of a semitone within an octave, 64 times the frequency number two blocks
// below that octave's number: 44,145 (690 at C) to 88,290.
constexpr auto kOctaveFnums = [] {
  std::array<std::uint32_t, 12 * kPitchSteps> t{};
  for (int k = 0; k < 12 * kPitchSteps; ++k) {
    double ratio = fm_math::exp_series(k * fm_math::kLn2 / (12 * kPitchSteps));
    t[k] = static_cast<std::uint32_t>(
        fm_math::round_to_int(kNoteZeroHz * 1048576.0 / kChipClockHz * 4 * 64 * ratio));
  }
  return t;
}();

// Eighths of a level step for each MIDI value; 0 is given the chip's whole range.
constexpr auto kValueAttenuation = [] {
  std::array<std::uint16_t, 128> t{};
  t[0] = 64 * 8;
  for (int v = 1; v < 128; ++v)
    t[v] = static_cast<std::uint16_t>(
        fm_math::round_to_int(40.0 * fm_math::log_of(127.0 / v) / fm_math::kLn10 / 0.75 * 8));
  return t;
}();

}  // namespace

FmFrequency frequency_of(int pitch) {
  if (pitch < 0) pitch = 0;
  if (pitch > kMaxPitch) pitch = kMaxPitch;
  int octave = pitch / (12 * kPitchSteps);
  std::uint32_t scaled = kOctaveFnums[static_cast<std::size_t>(pitch % (12 * kPitchSteps))];
  int block = octave - 2;
  if (scaled + 32 >= 1024 * 64) {
    scaled /= 2;
    ++block;
  }
  std::uint32_t fnum = (scaled + 32) / 64;
  if (block < 0) {
    fnum >>= -block;
    block = 0;
  }
  if (fnum > 1023) fnum = 1023;
  if (block > 7) {
    block = 7;
    fnum = 1023;
  }
  return {static_cast<std::uint16_t>(fnum), static_cast<std::uint8_t>(block)};
}

int attenuation_of(int value) {
  if (value < 0) value = 0;
  if (value > 127) value = 127;
  return kValueAttenuation[static_cast<std::size_t>(value)];
}

}  // namespace pc::sbk
