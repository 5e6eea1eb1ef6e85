// SPDX-License-Identifier: GPL-2.0-or-later
// Growing bars leave every frame as the full fill would, and draw only what grew.
#include "install/growing_bar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "screen/panels.h"
#include "support/machine_test.h"

namespace {

using Fills = std::vector<std::pair<int, int>>;  // (x1, x2) of each fill

class GrowingBarTest : public qtest::MachineTest {
 protected:
  // The rows of the bar (and a row either side) after the first `steps` fills, drawn on
  // a fresh face either with the full fills or through a growing bar; with the colour.
  static std::vector<std::uint8_t> after(const Fills& fills, std::size_t steps, bool growing) {
    Fill(0, 9, 639, 21, 14);
    GrowingBar bar{10, 20, 13};
    BarEmptied(&bar);
    for (std::size_t i = 0; i < steps; ++i) {
      if (growing)
        BarFillTo(&bar, fills[i].first, fills[i].second);
      else
        Fill(fills[i].first, 10, fills[i].second, 20, 13);
    }
    std::vector<std::uint8_t> rows;
    for (int y = 9; y <= 21; ++y)
      for (int x = 0; x < 640; ++x) rows.push_back(static_cast<std::uint8_t>(px(x, y)));
    rows.push_back(static_cast<std::uint8_t>(bgi::getcolor()));
    return rows;
  }
};

TEST_F(GrowingBarTest, EveryFrameIsTheFullFillsFrame) {
  const Fills cases[] = {
      {{187, 187}, {187, 187}, {187, 200}, {187, 199}, {187, 433}},  // the per-file bar
      {{180, 180}, {180, 185}, {186, 186}, {186, 190}, {190, 190}},  // left column moves on
      {{432, 432}, {432, 432}, {432, 440}},                          // the overall bar held
      {{300, 310}, {200, 205}, {300, 300}},                          // a fill that goes back
      {{300, 290}, {300, 295}, {300, 320}},                          // a reversed fill
  };
  for (const Fills& fills : cases) {
    for (std::size_t steps = 1; steps <= fills.size(); ++steps)
      ASSERT_EQ(after(fills, steps, true), after(fills, steps, false))
          << "first " << steps << " fills of a case starting at " << fills[0].first;
  }
}

TEST_F(GrowingBarTest, OnlyTheColumnsThatGrewAreDrawn) {
  Fill(187, 10, 433, 20, 14);
  GrowingBar bar{10, 20, 13};
  BarEmptied(&bar);
  BarFillTo(&bar, 187, 300);
  Fill(250, 10, 250, 20, 5);  // a column already filled, marked
  BarFillTo(&bar, 187, 300);
  BarFillTo(&bar, 187, 320);
  EXPECT_EQ(px(250, 15), 5);
  EXPECT_EQ(px(301, 15), 13);
  EXPECT_EQ(px(320, 20), 13);
  EXPECT_EQ(px(321, 15), 14);
  // Emptied (its face drawn again), it draws from its left column again.
  BarEmptied(&bar);
  BarFillTo(&bar, 187, 260);
  EXPECT_EQ(px(250, 15), 13);
}

}  // namespace
