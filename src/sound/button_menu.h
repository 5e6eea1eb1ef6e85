// SPDX-License-Identifier: GPL-2.0-or-later
// The framed panels and menus of the sound setup, drawn from tables of 30-byte rows.
#pragma once

#include <cstdint>

// Draws the panel at (x, y) with every row of the table (row 0 the title), nothing saved.
void DispMenu(int x, int y, const char (*table)[30], int count);
// A strip filled with colour 14, rimmed 12 on the left and top, 13 on the right and bottom.
void Button(int x1, int y1, int x2, int y2);
// Shows the menu with row `first` highlighted, lets Up and Down (wrapping) move the highlight
// until Enter, puts back what lay beneath and returns the chosen row (1 to count - 1).
std::int16_t MenuBar(int x, int y, const char (*table)[30], int count, int first);
