// SPDX-License-Identifier: GPL-2.0-or-later
// The sound setup's panels and its modal menus.
#include "sound/button_menu.h"

#include <cstring>

#include "pc/alloc.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "text/chi.h"

namespace {

constexpr int kEnter = 13;
// Scan codes, compared only with the second getch() of a key whose first one gave 0.
constexpr int kUp = 72;
constexpr int kDown = 80;

// Row 0 alone sets the width, at 8 pixels a character, so no later row should be longer. Ten
// characters at x = 100 put the edge at 218.
int RightEdge(int x, const char (*table)[30]) {
  return x + 8 * static_cast<int>(std::strlen(table[0])) + 38;
}
int BottomEdge(int y, int count) {
  return y + 30 * count + 16;
}

// Highlighting changes only the two colours, so a row is switched by drawing it again in the same
// place.
void DrawRow(int x, int y, const char (*table)[30], int row, bool highlighted) {
  Chi(table[row], x + 19, y + 14 + 30 * row, highlighted ? 12 : 11, highlighted ? 13 : 14);
}

}  // namespace

void Button(int x1, int y1, int x2, int y2) {
  bgi::setfillstyle(bgi::SOLID_FILL, 14);
  bgi::bar(x1, y1, x2, y2);
  bgi::setcolor(12);
  bgi::line(x1, y1, x1, y2);
  bgi::line(x1, y1, x2, y1);
  bgi::setcolor(13);
  bgi::line(x2, y1, x2, y2);
  bgi::line(x2, y2, x1, y2);
}

// The title button covers y + 6 to y + 36, where row 0's text starts at y + 14, so it has to be
// drawn before the rows.
void DispMenu(int x, int y, const char (*table)[30], int count) {
  const int r = RightEdge(x, table);
  const int b = BottomEdge(y, count);
  bgi::setfillstyle(bgi::SOLID_FILL, 14);
  bgi::bar(x, y, r, b);
  bgi::setcolor(12);
  bgi::line(x, y, r, y);
  bgi::line(x, y, x, b);
  bgi::line(r - 5, y + 5, r - 5, b - 5);
  bgi::line(x + 5, b - 5, r - 5, b - 5);
  bgi::setcolor(13);
  bgi::line(x + 5, y + 5, r - 5, y + 5);
  bgi::line(x + 5, y + 5, x + 5, b - 5);
  bgi::line(r, y, r, b);
  bgi::line(x, b, r, b);
  Button(x + 6, y + 6, r - 6, y + 36);
  for (int row = 0; row < count; ++row) DrawRow(x, y, table, row, false);
}

// Row 0 is the title and can't be chosen, so count includes it and first should lie in 1 to count
// - 1. With count = 4, Up from row 1 goes to 3 and Down from 3 goes to 1.
std::int16_t MenuBar(int x, int y, const char (*table)[30], int count, int first) {
  const int r = RightEdge(x, table);
  const int b = BottomEdge(y, count);
  // Without memory for the save the menu still works; what lay beneath is then not restored.
  void* saved = dos::farmalloc(bgi::imagesize(x, y, r, b));
  // The copy must be taken before DispMenu draws over the area.
  if (saved != nullptr) bgi::getimage(x, y, r, b, saved);
  DispMenu(x, y, table, count);
  int row = first;
  DrawRow(x, y, table, row, true);
  for (;;) {
    int key = dos::getch();
    if (key == kEnter) break;
    if (key != 0) continue;  // Escape and every other key do nothing
    // The old row loses its highlight while row still names it; a code other than Up or Down
    // simply highlights it again below.
    DrawRow(x, y, table, row, false);
    int code = dos::getch();
    if (code == kUp)
      row = row == 1 ? count - 1 : row - 1;
    else if (code == kDown)
      row = row == count - 1 ? 1 : row + 1;
    DrawRow(x, y, table, row, true);
  }
  if (saved != nullptr) {
    bgi::putimage(x, y, saved, bgi::COPY_PUT);
    dos::farfree(saved);
  }
  return static_cast<std::int16_t>(row);
}
