// SPDX-License-Identifier: GPL-2.0-or-later
// Panels: face 14, outer rim 12 top/left and 13 right/bottom (one pixel outside the
// rectangle), inner rim six pixels in with the colours the other way round.
#include "screen/panels.h"

#include "pc/graphics.h"

namespace {

void colour(int c) {
  bgi::setcolor(c);
  bgi::setfillstyle(bgi::SOLID_FILL, c);
}

// The plain panel, with the title band's four lines slotted in when asked.
void panel(int x1, int y1, int x2, int y2, bool title_band) {
  colour(14);
  bgi::bar(x1, y1, x2, y2);
  colour(12);
  bgi::line(x1, y1, x2, y1);
  bgi::line(x1, y1, x1, y2);
  bgi::line(x2 - 6, y1 + 6, x2 - 6, y2 - 6);
  bgi::line(x1 + 6, y2 - 6, x2 - 6, y2 - 6);
  if (title_band) {
    bgi::line(x1 + 7, y1 + 7, x2 - 7, y1 + 7);
    bgi::line(x1 + 7, y1 + 7, x1 + 7, y1 + 27);
  }
  colour(13);
  bgi::line(x1 + 6, y1 + 6, x2 - 6, y1 + 6);
  bgi::line(x1 + 6, y1 + 6, x1 + 6, y2 - 6);
  if (title_band) {
    bgi::line(x1 + 7, y1 + 27, x2 - 7, y1 + 27);
    bgi::line(x2 - 7, y1 + 7, x2 - 7, y1 + 27);
  }
  bgi::line(x2 + 1, y1, x2 + 1, y2 + 1);
  bgi::line(x1, y2 + 1, x2 + 1, y2 + 1);
}

}  // namespace

// Three names for one panel: each dialogue module always had its own copy.
void RunBar(int x1, int y1, int x2, int y2) {
  panel(x1, y1, x2, y2, false);
}
void Bar1(int x1, int y1, int x2, int y2) {
  panel(x1, y1, x2, y2, false);
}
void MenuBar2(int x1, int y1, int x2, int y2) {
  panel(x1, y1, x2, y2, false);
}
void MenuBar1(int x1, int y1, int x2, int y2) {
  panel(x1, y1, x2, y2, true);
}

void Box(int x, int y, int w, int h) {
  bgi::line(x, y, x + w, y);
  bgi::line(x, y, x, y + h);
  bgi::line(x, y + h, x + w, y + h);
  bgi::line(x + w, y, x + w, y + h);
}

void Clean() {
  colour(14);
  bgi::bar(161, 121, 479, 359);
}

void Fill(int x1, int y1, int x2, int y2, int c) {
  colour(c);
  bgi::bar(x1, y1, x2, y2);
}
