// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing lines of the window's own font.
#include "host/window/text_box.h"

#include <sstream>

#include "host/hint_font.h"
#include "host/window/sdl_library.h"

namespace host {

// Draws text as small filled squares, one for each lit font dot, over a box filled first.
// Positions are worked out in picture pixels and multiplied by scale last. Nothing here clips to
// the box, so callers must fit their lines beforehand, which wrap_words helps with by breaking
// text at a column limit.
void draw_text_box(SDL_Renderer* renderer, const std::vector<std::string>& lines, SDL_Rect box,
                   int scale, Uint8 alpha) {
  auto scaled = [scale](SDL_Rect r) {
    return SDL_Rect{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
  };
  SDL_Rect shown = scaled(box);
  sdl().SetRenderDrawBlendMode(renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  sdl().SetRenderDrawColor(renderer, 0, 0, 0, alpha);
  sdl().RenderFillRect(renderer, &shown);
  // Blending goes off again so that the letters stay solid over a see-through box.
  sdl().SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  sdl().SetRenderDrawColor(renderer, 255, 255, 85, 255);
  std::vector<SDL_Rect> dots;
  int y = box.y + kTextMargin + kTextDot;
  for (const auto& line : lines) {
    int x = box.x + kTextMargin;
    for (char c : line) {
      const std::uint8_t* rows = hint_glyph(c);
      // Bit 4 of a row is its leftmost dot.
      for (int r = 0; r < kHintGlyphRows; ++r)
        for (int col = 0; col < kHintGlyphColumns; ++col)
          if (rows[r] & (0x10 >> col))
            dots.push_back(scaled({x + col * kTextDot, y + r * kTextDot, kTextDot, kTextDot}));
      x += kTextAdvance;
    }
    y += kTextLineHeight;
  }
  if (!dots.empty()) sdl().RenderFillRects(renderer, dots.data(), static_cast<int>(dots.size()));
}

std::vector<std::string> wrap_words(const std::string& text, std::size_t columns) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  for (std::string word; in >> word;) {
    if (word.size() > columns) word.resize(columns);
    // The 1 is the joining blank: with 10 columns, "hello" takes "four" (10) but not "world" (11).
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace host
