// SPDX-License-Identifier: GPL-2.0-or-later
// Growing bars: a fill whose left column moved starts a new run; one that reaches no
// further than the last draws nothing but still takes the colour, as the full fill would.
#include "install/growing_bar.h"

#include "pc/graphics.h"
#include "screen/panels.h"

void BarEmptied(GrowingBar* bar) {
  bar->right = bar->left - 1;
}

void BarFillTo(GrowingBar* bar, int x1, int x2) {
  if (x2 < x1) {  // a reversed fill covers [x2, x1]: no run of ours
    Fill(x1, bar->top, x2, bar->bottom, bar->colour);
    bar->left = x1;
    BarEmptied(bar);
    return;
  }
  if (x1 != bar->left) {
    bar->left = x1;
    BarEmptied(bar);
  }
  if (x2 > bar->right) {
    Fill(bar->right < x1 ? x1 : bar->right + 1, bar->top, x2, bar->bottom, bar->colour);
    bar->right = x2;
  } else {
    bgi::setcolor(bar->colour);
    bgi::setfillstyle(bgi::SOLID_FILL, bar->colour);
  }
}
