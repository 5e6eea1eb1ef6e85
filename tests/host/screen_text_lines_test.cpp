// SPDX-License-Identifier: GPL-2.0-or-later
// Shown texts as a reader's lines: rows within half a cell are one line, left to right.
#include "host/screen_text_lines.h"

#include <gtest/gtest.h>

#include "support/shown_text.h"

namespace {

using qtest::shown_at;

TEST(ScreenTextLines, RowsWithinHalfACellAreOneLineReadLeftToRight) {
  EXPECT_EQ(host::screen_text_lines({shown_at(300, 104, "C"), shown_at(100, 100, "A"),
                                     shown_at(200, 107, "B"), shown_at(100, 120, "D", true),
                                     shown_at(100, 108, "E")}),
            "A\tB\tC\nE\n\x01"
            "D\n");
  EXPECT_EQ(host::screen_text_lines({}), "");
}

}  // namespace
