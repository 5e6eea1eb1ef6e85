// SPDX-License-Identifier: GPL-2.0-or-later
// Reading texts off the emulated screen by drawing them again and comparing pixels.
#pragma once

namespace qtest {

// True when the screen at (x, y) shows text exactly as Chi draws it in these colours. The
// screen is left as it was.
bool shows_text(const char* text, int x, int y, int ink, int background);
// Every pixel of the rectangle has colour c.
bool area_is(int x1, int y1, int x2, int y2, int c);

}  // namespace qtest

namespace host {
struct IndexedImage;
}

namespace qtest {

// True when the screenshot shows text at (x, y) as Chi draws it in these colours (drawn on
// the machine's screen to compare; the glyph files must be loaded).
bool image_shows_text(const host::IndexedImage& image, const char* text, int x, int y, int ink,
                      int background);

}  // namespace qtest
