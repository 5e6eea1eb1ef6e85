// SPDX-License-Identifier: GPL-2.0-or-later
// The vertical window that fits a font's box into 15 rows.
#include "cells.h"

#include <vector>

namespace qglyph {

std::map<std::uint16_t, Cell> fit_cells(const std::map<std::uint16_t, Glyph>& glyphs, int ascent,
                                        int descent, int width) {
  int box = ascent + descent;
  // ink[r]: ink pixels on row r of the font box (row 0 is `ascent` rows above the baseline)
  std::vector<long> ink(static_cast<std::size_t>(box > 0 ? box : 1), 0);
  for (const auto& [code, g] : glyphs)
    for (int r = 0; r < g.rows; ++r) {
      int boxrow = ascent - g.top + r;
      if (boxrow < 0 || boxrow >= box) continue;
      for (int c = 0; c < g.width; ++c)
        ink[static_cast<std::size_t>(boxrow)] += g.ink[static_cast<std::size_t>(r * g.width + c)];
    }
  int shift;  // cell row = box row + shift
  if (box <= kCellRows) {
    shift = (kCellRows - box) / 2;
  } else {
    int best = 0;
    long best_ink = -1;
    for (int t = 0; t + kCellRows <= box; ++t) {
      long sum = 0;
      for (int r = t; r < t + kCellRows; ++r) sum += ink[static_cast<std::size_t>(r)];
      if (sum > best_ink) best_ink = sum, best = t;
    }
    shift = -best;
  }
  std::map<std::uint16_t, Cell> cells;
  for (const auto& [code, g] : glyphs) {
    Cell cell;
    for (int r = 0; r < g.rows; ++r) {
      int row = ascent - g.top + r + shift;
      if (row < 0 || row >= kCellRows) continue;
      for (int c = 0; c < g.width; ++c) {
        int col = g.left + c;
        if (col < 0 || col >= width || !g.ink[static_cast<std::size_t>(r * g.width + c)]) continue;
        cell.rows[static_cast<std::size_t>(row)] |= static_cast<std::uint16_t>(0x8000 >> col);
      }
    }
    cells[code] = cell;
  }
  return cells;
}

}  // namespace qglyph
