// SPDX-License-Identifier: GPL-2.0-or-later
// A progress bar that only grows: each fill runs from the same left column to a right column
// that moves right, so only the columns not filled yet need drawing.
#pragma once

struct GrowingBar {
  int top, bottom, colour;
  int left = 0;    // the left column of the fills so far
  int right = -1;  // the last column they reached; below left when nothing is filled
};

// Nothing filled yet (the bar's face was just drawn afresh).
void BarEmptied(GrowingBar* bar);
// Leaves the screen and the drawing colours as Fill(x1, top, x2, bottom, colour) would, on a
// screen that still shows the bar's earlier fills.
void BarFillTo(GrowingBar* bar, int x1, int x2);
