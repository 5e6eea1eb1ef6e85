// SPDX-License-Identifier: GPL-2.0-or-later
// The chip's frequency numbers and the loudness curve, against the formulas they stand for.
#include "pc/sbk/fm/fm_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tone the chip plays for a frequency number and block.
double chip_hz(pc::sbk::FmFrequency f) {
  return f.fnum * 49716.0 / std::pow(2.0, 20 - f.block);
}

TEST(FmTables, EveryPitchTheChipCanPlayIsWithinTwoCentsAndUsesTheFinestBlock) {
  // MIDI notes 19 to 114 fit the chip's ten bits and eight blocks.
  for (int pitch = 19 * pc::sbk::kPitchSteps; pitch <= 114 * pc::sbk::kPitchSteps; pitch += 7) {
    pc::sbk::FmFrequency f = pc::sbk::frequency_of(pitch);
    double wanted = 440.0 * std::pow(2.0, (pitch / double(pc::sbk::kPitchSteps) - 69) / 12);
    ASSERT_NEAR(1200 * std::log2(chip_hz(f) / wanted), 0, 2.0) << "pitch " << pitch;
    ASSERT_LE(f.fnum, 1023) << "pitch " << pitch;
    // The lowest block that holds the tone keeps the most precision.
    if (f.block > 0) {
      ASSERT_GE(f.fnum, 512) << "pitch " << pitch;
    }
  }
  pc::sbk::FmFrequency a = pc::sbk::frequency_of(69 * pc::sbk::kPitchSteps);
  EXPECT_EQ(a.fnum, 580);
  EXPECT_EQ(a.block, 4);
}

TEST(FmTables, PitchesBeyondTheChipComeOutAsItsHighestAndLowestTones) {
  pc::sbk::FmFrequency top = pc::sbk::frequency_of(pc::sbk::kMaxPitch + 1000);
  EXPECT_EQ(top.fnum, 1023);
  EXPECT_EQ(top.block, 7);
  pc::sbk::FmFrequency bottom = pc::sbk::frequency_of(-5000);
  EXPECT_EQ(bottom.block, 0);
  EXPECT_EQ(bottom.fnum, pc::sbk::frequency_of(0).fnum);
}

TEST(FmTables, AttenuationIsFortyLog10OfTheValueInEighthsOfThreeQuarterDecibels) {
  for (int v = 1; v <= 127; ++v) {
    double wanted = -40 * std::log10(v / 127.0) / 0.75 * 8;
    ASSERT_NEAR(pc::sbk::attenuation_of(v), wanted, 0.5) << v;
  }
  EXPECT_GE(pc::sbk::attenuation_of(0), 63 * 8);
  EXPECT_EQ(pc::sbk::attenuation_of(500), 0);
}

}  // namespace
