// SPDX-License-Identifier: GPL-2.0-or-later
// Shown texts as a reader's lines: rows within half a cell are one line, left to right.
#include "host/screen_text_lines.h"

#include <gtest/gtest.h>

namespace {

pc::ShownText at(int x, int y, const char* s, bool marked = false) {
  pc::ShownText t;
  t.x = x;
  t.y = y;
  t.width = 16;
  t.height = 15;
  t.bytes = s;
  t.marked = marked;
  return t;
}

TEST(ScreenTextLines, RowsWithinHalfACellAreOneLineReadLeftToRight) {
  EXPECT_EQ(host::screen_text_lines({at(300, 104, "C"), at(100, 100, "A"), at(200, 107, "B"),
                                     at(100, 120, "D", true), at(100, 108, "E")}),
            "A\tB\tC\nE\n\x01"
            "D\n");
  EXPECT_EQ(host::screen_text_lines({}), "");
}

}  // namespace
