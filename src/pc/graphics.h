// SPDX-License-Identifier: GPL-2.0-or-later
// The BGI graphics operations the program calls, over the planar VGA.
#pragma once

namespace bgi {

enum { DETECT = 0, VGA = 9, VGAHI = 2 };
enum PutOp { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum { EMPTY_FILL = 0, SOLID_FILL = 1 };

void initgraph(int* driver, int* mode, const char* path);
void closegraph();
int getmaxcolor();

// Bytes an image block of the rectangle takes: 4 * ceil(w/8) * h + 6.
unsigned imagesize(int x1, int y1, int x2, int y2);
// Image block: width-1, height-1 (16-bit little-endian), then per row four strips of
// ceil(w/8) bytes, colour bit 3 first.
void getimage(int x1, int y1, int x2, int y2, void* block);
// A block starting left of or above the screen or reaching past column 639 is not drawn;
// one reaching past row 479 is cut there.
void putimage(int x, int y, const void* block, int op);

void setcolor(int colour);
int getcolor();
void setfillstyle(int pattern, int colour);
void bar(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
void setpalette(int colour_number, int colour);

}  // namespace bgi
