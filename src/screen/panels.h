// SPDX-License-Identifier: GPL-2.0-or-later
// The bevelled panels every installer dialogue stands on, the outline, solid bars and the
// work-area wipe.
#pragma once

void RunBar(int x1, int y1, int x2, int y2);
void Bar1(int x1, int y1, int x2, int y2);
void MenuBar2(int x1, int y1, int x2, int y2);
void MenuBar1(int x1, int y1, int x2, int y2);  // with a title band
void Box(int x, int y, int w, int h);           // outline (x, y)-(x + w, y + h), current colour
void Clean();                                   // (161, 121)-(479, 359) in colour 14
// A solid bar; the colour also becomes the drawing colour.
void Fill(int x1, int y1, int x2, int y2, int colour);
