// SPDX-License-Identifier: GPL-2.0-or-later
// The texts the program has drawn that the screen still shows, for a host that offers the
// screen as text (a screen reader in the page). The text-drawing code reports each string it
// draws; a string counts as shown while the pixels it left are unchanged, so a panel drawn
// over it hides it and the saved block put back over the panel shows it again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc {

struct ShownText {
  int x = 0, y = 0, width = 0, height = 0;
  std::string bytes;  // Big5 and ASCII, as drawn
  int ink = 0, background = 0;
  bool marked = false;  // drawn in other colours than the rest of its column: the highlight
};

// Whether the texts are kept at all: only a host that reads them turns it on, for elsewhere
// each string drawn would cost a hash of its pixels for nobody. Off, nothing is kept and
// shown_texts() is empty.
void keep_screen_texts(bool keep);

// The string s has just been drawn in the rectangle (x, y, width, height).
void report_drawn_text(const char* s, int x, int y, int width, int height, int ink, int background);

// The texts shown now, blank ones left out, in reading order (by row, then column).
std::vector<ShownText> shown_texts();

// Called with the bytes of each string as it is reported (nullptr: nothing is called).
void set_drawn_text_hook(std::function<void(const std::string&)> hook);

// Changes with each report, so a host looks again only then or when the screen changed.
std::uint64_t drawn_text_generation();

}  // namespace pc
