// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own small font for hints drawn over the picture (never into the screen).
#pragma once

#include <cstdint>

namespace host {

inline constexpr int kHintGlyphColumns = 5;
inline constexpr int kHintGlyphRows = 7;

// The seven rows of a character's dots (bit 4 the leftmost); letters in either case show as
// capitals, a blank is empty, and a character the font lacks shows as '?'.
const std::uint8_t* hint_glyph(char c);

}  // namespace host
