// SPDX-License-Identifier: GPL-2.0-or-later
// The path entry: a one-line overwrite editor with a cursor line, ended only by Enter.
#include "install/edit.h"

#include <cstring>

#include "pc/alloc.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "screen/panels.h"
#include "text/chi.h"

namespace {

// Runs a modal line editor on the caller's string: Edit saves the screen area, draws the field,
// then handles keys until Enter ends it. The cursor index p stays within 0..length, and each
// change is made in both the string and the picture, one 8-pixel cell per character. Colour 14
// serves as the field's background, so drawing in it erases.
constexpr int kMaxChars = 17;
constexpr int kFieldX = 220, kFieldY = 244, kCursorY = 258;
constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;
constexpr int kHome = 71, kLeft = 75, kRight = 77, kEnd = 79, kDel = 83;

int CellX(int k) {
  return kFieldX + 8 * k;
}

void Cursor(int p, int colour) {
  bgi::setcolor(colour);
  bgi::line(CellX(p), kCursorY, CellX(p) + 8, kCursorY);
}

void Blank(int k) {
  Chi(" ", CellX(k), kFieldY, 14, 14);
}

void TextFrom(const char* s, int p) {
  Chi(s + p, CellX(p), kFieldY, 11, 14);
}

}  // namespace

int Edit(char* s) {
  unsigned size = bgi::imagesize(190, 220, 440, 280);
  // Without memory for the area the editor still works; the area is then not put back.
  void* saved = dos::farmalloc(size);
  if (saved) bgi::getimage(190, 220, 440, 280, saved);
  Bar1(200, 230, 430, 270);
  int length = static_cast<int>(std::strlen(s));
  int p = length;
  Chi(s, kFieldX, kFieldY, 11, 14);
  Cursor(p, 11);
  for (;;) {
    int key = dos::getch();
    if (key == kEnter) {
      if (saved) {
        bgi::putimage(190, 220, saved, bgi::COPY_PUT);
        dos::farfree(saved);
      }
      return 0;
    }
    if (key == kEsc) continue;
    if (key == kBackspace) {
      if (p == 0) continue;
      // The old cursor line must go before p changes, because its position is computed from p.
      Cursor(p, 14);
      --p;
      Blank(p);
      // The tail moves one cell left, so its last cell would keep a stale character.
      Blank(length - 1);
      --length;
      // length is already reduced, hence the + 1 for the terminator: in "abcd" with the cursor at
      // 2, three bytes ("cd" and the zero) move to index 1, giving "acd".
      std::memmove(s + p, s + p + 1, static_cast<std::size_t>(length - p + 1));
      TextFrom(s, p);
      Cursor(p, 11);
      continue;
    }
    if (key == 0) {
      // A zero key announces a scan code, which is read even when no branch uses it; otherwise it
      // would be taken for a typed character.
      int scan = dos::getch();
      if (scan == kHome) {
        Cursor(p, 14);
        p = 0;
        Cursor(p, 11);
      } else if (scan == kLeft) {
        if (p == 0) continue;
        Cursor(p, 14);
        --p;
        Cursor(p, 11);
      } else if (scan == kRight || scan == kEnd) {
        if (p == length) continue;
        Cursor(p, 14);
        p = scan == kRight ? p + 1 : length;
        Cursor(p, 11);
      } else if (scan == kDel) {
        if (p == length) continue;
        std::memmove(s + p, s + p + 1, static_cast<std::size_t>(length - p));
        --length;
        Blank(length);
        TextFrom(s, p);
        Cursor(p, 11);
      }
      continue;
    }
    // Typing stops at p = 17, so the terminator lands at s[17] at the furthest.
    if (p >= kMaxChars) continue;
    Cursor(p, 14);
    if (p < length) {
      s[p] = static_cast<char>(key);
      TextFrom(s, p);
      ++p;
    } else {
      s[p] = static_cast<char>(key);
      ++length;
      ++p;
      s[p] = 0;
      char one[2] = {static_cast<char>(key), 0};
      Chi(one, CellX(p - 1), kFieldY, 11, 14);
    }
    Cursor(p, 11);
  }
}

int menu_3(char* s) {
  return Edit(s);
}
