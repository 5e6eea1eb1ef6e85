// SPDX-License-Identifier: GPL-2.0-or-later
// The main menu over the title picture, with its arrow-key highlight.
#include "install/menu.h"

#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "screen/panels.h"
#include "text/chi.h"
#include "texts/install_menu.h"

namespace {

// Draws a framed panel, then loops on the keyboard until Enter returns the index of the
// highlighted item. One item at a time is shown in ink 12 on 11, the others in 11 on 14. The
// picture under the panel is not put back here.
constexpr int kItems = 3;
constexpr int kEnter = 13;
constexpr int kUp = 72, kDown = 80;

void DrawItem(int item, int ink, int background) {
  Chi(MenuItem[item], 270, 200 + 20 * item, ink, background);
}

}  // namespace

int menu() {
  bgi::setcolor(14);
  bgi::setfillstyle(bgi::SOLID_FILL, 14);
  bgi::bar(154, 114, 486, 366);
  bgi::setcolor(12);
  Box(160, 120, 320, 240);
  Box(154, 114, 332, 252);
  bgi::line(155, 115, 155, 365);
  bgi::line(155, 115, 485, 115);
  bgi::setcolor(13);
  bgi::line(486, 114, 486, 366);
  bgi::line(154, 366, 486, 366);
  bgi::line(485, 113, 485, 365);  // one pixel above the panel, outside the area main saves
  bgi::line(161, 121, 161, 359);
  bgi::line(161, 121, 479, 121);
  Chi(MenuTitle, 200, 126, 11, 14);
  bgi::line(161, 146, 479, 146);
  for (int i = 0; i < kItems; ++i) DrawItem(i, 11, 14);
  int selected = 0;
  DrawItem(selected, 12, 11);
  for (;;) {
    int key = dos::getch();
    if (key == kEnter) return selected;
    // Ordinary keys are ignored; only a zero is followed by a scan code.
    if (key != 0) continue;
    int scan = dos::getch();
    if (scan == kUp) {
      // The old item is redrawn plain before the index moves, then the next line highlights the
      // new one. At either end the index stays put, without wrapping.
      if (selected > 0) DrawItem(selected--, 11, 14);
      DrawItem(selected, 12, 11);
    } else if (scan == kDown) {
      if (selected < kItems - 1) DrawItem(selected++, 11, 14);
      DrawItem(selected, 12, 11);
    }
  }
}
