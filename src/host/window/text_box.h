// SPDX-License-Identifier: GPL-2.0-or-later
// Lines of the window's own small font in a dark box: the disk hint over the picture and
// the captions under it. Sizes are the picture's pixels (the box is drawn scale times).
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace host {

inline constexpr int kTextDot = 2;                    // picture pixels per font dot
inline constexpr int kTextAdvance = 6 * kTextDot;     // 12: a glyph and its gap
inline constexpr int kTextLineHeight = 9 * kTextDot;  // 18
inline constexpr int kTextMargin = 6;
inline constexpr int kTextColumns = (640 - 2 * kTextMargin) / kTextAdvance;  // 52

// The box's height for n lines.
constexpr int text_box_height(int lines) {
  return lines * kTextLineHeight + 2 * kTextMargin;
}

// Fills box (alpha 255: opaque) and draws the lines from its top left in light yellow.
void draw_text_box(SDL_Renderer* renderer, const std::vector<std::string>& lines, SDL_Rect box,
                   int scale, Uint8 alpha);

// The words of text in lines of at most columns characters (a longer word is cut).
std::vector<std::string> wrap_words(const std::string& text, std::size_t columns);

}  // namespace host
