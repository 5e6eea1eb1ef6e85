// SPDX-License-Identifier: GPL-2.0-or-later
// The program's two screen wrappers around the graphics driver.
#include "screen/graph_mode.h"

#include "pc/graphics.h"

void InitGraph() {
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
}

void CloseGraph() {
  bgi::closegraph();
}
