// SPDX-License-Identifier: GPL-2.0-or-later
// Which voice a new note takes when every voice is busy.
#include "pc/sbk/fm/fm_voices.h"

#include <gtest/gtest.h>

namespace {

TEST(FmVoices, ANewNoteTakesAnUnusedVoiceThenTheLongestReleasedThenAnOldSecondLayerThenTheOldest) {
  pc::sbk::FmVoiceAllocator a(4);
  EXPECT_EQ(a.choose(0, 4, false), 0);
  for (int v = 0; v < 3; ++v) a.hold(v, 0, 60 + v, v == 1);
  EXPECT_EQ(a.choose(0, 4, false), 3);  // never used
  a.hold(3, 0, 63, false);
  // All held: the second layer first, though another note is older.
  EXPECT_EQ(a.choose(0, 4, false), 1);
  a.release(1);
  a.hold(1, 0, 64, false);
  EXPECT_EQ(a.choose(0, 4, false), 0);  // the note held longest
  EXPECT_EQ(a.choose(0, 4, true), -1);  // a second layer takes no held voice
  // Released voices go before held ones, the one released first before the other.
  a.release(2);
  a.release(0);
  EXPECT_EQ(a.choose(0, 4, false), 2);
  EXPECT_EQ(a.choose(0, 4, true), 2);
  // Only within the range asked for: the voices of one chip.
  EXPECT_EQ(a.choose(3, 4, false), 3);
  a.clear();
  EXPECT_EQ(a.choose(1, 4, false), 1);
  EXPECT_FALSE(a[0].used);
}

}  // namespace
