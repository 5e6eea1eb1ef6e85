// SPDX-License-Identifier: GPL-2.0-or-later
// Fitting font glyphs into the program's cells: 8 or 16 columns by 15 rows.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "font.h"

namespace qglyph {

inline constexpr int kCellRows = 15;

struct Cell {
  std::array<std::uint16_t, kCellRows> rows{};  // bit 15 is the leftmost pixel
};

// All glyphs of one font go through the same vertical window, so that they keep a common
// baseline: a font box of 15 rows or fewer is centred; a taller one is cut to the 15 rows that
// keep the most ink of these glyphs. Columns are taken from the pen on, up to width.
std::map<std::uint16_t, Cell> fit_cells(const std::map<std::uint16_t, Glyph>& glyphs, int ascent,
                                        int descent, int width);

}  // namespace qglyph
