// SPDX-License-Identifier: GPL-2.0-or-later
// Reading texts off the emulated screen by drawing them again and comparing pixels.
#include "support/screen_text.h"

#include <cstring>
#include <vector>

#include "host/screenshot.h"
#include "pc/vga.h"
#include "text/chi.h"

namespace qtest {

// Tests for a text by drawing it over the spot where it should be: if the pixels do not change, it
// was already there. The width is measured first, a two-byte character counting 16 pixels and
// others 8, so the bytes A4 40 41 span 24. The 15-row area is copied before and after Chi draws,
// then put back on either way out. image_shows_text reuses this check by laying part of a
// screenshot on the live screen for a moment.
bool shows_text(const char* text, int x, int y, int ink, int background) {
  int width = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    // A high byte that ends the string has no partner and is measured as a single 8-pixel
    // character.
    if (*p >= 0xA1 && p[1]) {
      width += 16;
      p += 2;
    } else {
      if (*p != '\r' && *p != '\n') width += 8;
      ++p;
    }
  }
  // Pixels are taken row by row, clipped to the 640 x 480 screen. The restoring loops below must
  // keep the same bounds and order, because they only count through the list.
  auto grab = [&] {
    std::vector<int> s;
    for (int yy = y; yy < y + 15 && yy < 480; ++yy)
      for (int xx = x; xx < x + width && xx < 640; ++xx) s.push_back(pc::vga().pixel(xx, yy));
    return s;
  };
  std::vector<int> before = grab();
  Chi(text, x, y, ink, background);
  std::vector<int> after = grab();
  // A text whose glyphs are missing would draw only its background and match any blank
  // area: a text with a visible character must show some ink.
  bool visible = false;
  for (const char* p = text; *p; ++p) visible |= *p != ' ';
  bool inked = false;
  for (int v : after) inked |= v == ink;
  if (visible && !inked) {
    std::size_t k = 0;
    for (int yy = y; yy < y + 15 && yy < 480; ++yy)
      for (int xx = x; xx < x + width && xx < 640; ++xx) pc::vga().set_pixel(xx, yy, before[k++]);
    return false;
  }
  std::size_t i = 0;
  for (int yy = y; yy < y + 15 && yy < 480; ++yy)
    for (int xx = x; xx < x + width && xx < 640; ++xx) pc::vga().set_pixel(xx, yy, before[i++]);
  return before == after;
}

// Both corners are included, so x1 == x2 and y1 == y2 tests one pixel.
bool area_is(int x1, int y1, int x2, int y2, int c) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (pc::vga().pixel(x, y) != c) return false;
  return true;
}

bool image_shows_text(const host::IndexedImage& image, const char* text, int x, int y, int ink,
                      int background) {
  // The pixel loops assume this exact size, so an image of other dimensions is simply reported as
  // not showing the text.
  if (image.width != 640 || image.height != 480) return false;
  std::vector<int> saved;
  for (int yy = y; yy < y + 15 && yy < 480; ++yy)
    for (int xx = x; xx < 640; ++xx) {
      // The strip runs to the right edge because the text's width is not known here. Saving each
      // pixel before overwriting it lets the machine's own screen be put back afterwards.
      saved.push_back(pc::vga().pixel(xx, yy));
      pc::vga().set_pixel(xx, yy, image.at(xx, yy));
    }
  bool shown = shows_text(text, x, y, ink, background);
  std::size_t i = 0;
  for (int yy = y; yy < y + 15 && yy < 480; ++yy)
    for (int xx = x; xx < 640; ++xx) pc::vga().set_pixel(xx, yy, saved[i++]);
  return shown;
}

}  // namespace qtest
