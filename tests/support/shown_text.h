// SPDX-License-Identifier: GPL-2.0-or-later
// A shown text of one glyph cell's height at (x, y), for tests of what reads the screen's texts.
#pragma once

#include "pc/screen_text.h"

namespace qtest {

inline pc::ShownText shown_at(int x, int y, const char* s, bool marked = false) {
  pc::ShownText t;
  t.x = x;
  t.y = y;
  t.width = 16;
  t.height = 15;
  t.bytes = s;
  t.marked = marked;
  return t;
}

}  // namespace qtest
