// SPDX-License-Identifier: GPL-2.0-or-later
// The BGI operations on the planar screen: block sizes, blocks, put modes, clipping, bars, lines.
#include <cstdint>
#include <vector>

#include "pc/graphics.h"
#include "support/machine_test.h"

namespace {

using qtest::MachineTest;

// Calls the bgi drawing functions and the dos port and memory functions on the emulated screen,
// then checks the outcome, mostly by reading single pixels with px(). The put tests draw an area
// with fill(), take it into a block with getimage() and put it down elsewhere, so they also depend
// on bar() being right. The fixture adds nothing to MachineTest.
class Graphics : public MachineTest {};

void fill(int l, int t, int r, int b, int c) {
  bgi::setfillstyle(bgi::SOLID_FILL, c);
  bgi::bar(l, t, r, b);
}

TEST_F(Graphics, ImageSizeCountsFourStripsOfWholeBytesPerRow) {
  // 17 pixels need 3 whole bytes, so 4 strips * 3 bytes * 16 rows + 6 = 198.
  EXPECT_EQ(bgi::imagesize(0, 0, 16, 15), 198u);
  EXPECT_EQ(bgi::imagesize(0, 0, 7, 14), 4u * 1 * 15 + 6);
  // Swapped corners name the same area.
  EXPECT_EQ(bgi::imagesize(10, 10, 0, 0), bgi::imagesize(0, 0, 10, 10));
}

TEST_F(Graphics, ImageBlockHoldsBitThreeStripFirst) {
  pc::vga().set_pixel(0, 0, 8);  // bit 3 only
  pc::vga().set_pixel(1, 0, 1);  // bit 0 only
  std::vector<std::uint8_t> block(bgi::imagesize(0, 0, 7, 0));
  bgi::getimage(0, 0, 7, 0, block.data());
  // Bytes 0 and 2 hold the width and height less one; the strips start at byte 4.
  EXPECT_EQ(block[0], 7);
  EXPECT_EQ(block[2], 0);
  EXPECT_EQ(block[4], 0x80);  // bit 3 strip
  EXPECT_EQ(block[5], 0x00);
  EXPECT_EQ(block[6], 0x00);
  EXPECT_EQ(block[7], 0x40);  // bit 0 strip
}

TEST_F(Graphics, PutModesCopyOrAnd) {
  struct Case {
    int op, screen, block, expect;
  } cases[] = {
      {bgi::COPY_PUT, 0b1010, 0b0110, 0b0110},
      {bgi::OR_PUT, 0b1010, 0b0110, 0b1110},
      {bgi::AND_PUT, 0b1010, 0b0110, 0b0010},
  };
  for (const auto& c : cases) {
    fill(100, 100, 115, 114, c.block);
    std::vector<std::uint8_t> block(bgi::imagesize(100, 100, 115, 114));
    bgi::getimage(100, 100, 115, 114, block.data());
    fill(200, 200, 215, 214, c.screen);
    bgi::putimage(200, 200, block.data(), c.op);
    EXPECT_EQ(px(200, 200), c.expect) << "op " << c.op;
    EXPECT_EQ(px(215, 214), c.expect) << "op " << c.op;
    // Column 216 is one past the 16 columns put, so it must keep its 0.
    EXPECT_EQ(px(216, 214), 0) << "op " << c.op;
  }
}

TEST_F(Graphics, PutImageClipping) {
  fill(0, 0, 15, 14, 5);
  std::vector<std::uint8_t> block(bgi::imagesize(0, 0, 15, 14));
  bgi::getimage(0, 0, 15, 14, block.data());
  fill(0, 0, 639, 479, 0);

  bgi::putimage(-1, 100, block.data(), bgi::COPY_PUT);   // left of the screen: nothing
  bgi::putimage(100, -1, block.data(), bgi::COPY_PUT);   // above: nothing
  bgi::putimage(625, 100, block.data(), bgi::COPY_PUT);  // reaches column 640: nothing
  EXPECT_EQ(px(0, 100), 0);
  EXPECT_EQ(px(100, 0), 0);
  // Column 630 would show colour 5 if the block were cut at the right edge instead of refused.
  EXPECT_EQ(px(630, 100), 0);

  bgi::putimage(624, 200, block.data(), bgi::COPY_PUT);  // ends on column 639: drawn
  EXPECT_EQ(px(639, 214), 5);

  bgi::putimage(300, 470, block.data(), bgi::COPY_PUT);  // past row 479: cut there
  EXPECT_EQ(px(300, 470), 5);
  EXPECT_EQ(px(315, 479), 5);
}

TEST_F(Graphics, BarFillsBothCornersAndLineDrawsBothEnds) {
  fill(3, 4, 13, 9, 12);
  EXPECT_EQ(px(3, 4), 12);
  EXPECT_EQ(px(13, 9), 12);
  EXPECT_EQ(px(14, 9), 0);
  EXPECT_EQ(px(13, 10), 0);

  bgi::setcolor(13);
  bgi::line(20, 30, 25, 30);
  EXPECT_EQ(px(20, 30), 13);
  EXPECT_EQ(px(25, 30), 13);
  EXPECT_EQ(px(26, 30), 0);
  bgi::line(40, 50, 40, 45);
  EXPECT_EQ(px(40, 45), 13);
  EXPECT_EQ(px(40, 50), 13);
}

// A row is drawn a byte at a time: the same pixels as one at a time, cut at the screen's edges,
// over a background it leaves alone on both sides.
TEST_F(Graphics, RowsOfAnyLengthAndDirectionCoverExactlyTheirPixels) {
  struct Case {
    int x1, x2, y;
    int left, right;  // what must be drawn; left > right: nothing
  };
  const Case cases[] = {
      {20, 25, 30, 20, 25}, {25, 20, 31, 20, 25},  {7, 8, 32, 7, 8},         {9, 9, 33, 9, 9},
      {3, 630, 34, 3, 630}, {-50, 10, 35, 0, 10},  {600, 900, 36, 600, 639}, {-5, -1, 37, 1, 0},
      {640, 700, 38, 1, 0}, {0, 639, 479, 0, 639}, {10, 20, -1, 1, 0},       {10, 20, 480, 1, 0},
  };
  fill(0, 0, 639, 479, 5);
  bgi::setcolor(10);
  for (const Case& c : cases) bgi::line(c.x1, c.y, c.x2, c.y);
  for (const Case& c : cases) {
    if (c.y < 0 || c.y > 479) continue;
    int wrong = 0;
    for (int x = 0; x < 640; ++x) wrong += px(x, c.y) != (x >= c.left && x <= c.right ? 10 : 5);
    EXPECT_EQ(wrong, 0) << c.x1 << ".." << c.x2 << " on row " << c.y;
  }
  EXPECT_EQ(px(15, 0), 5);  // the rows cut away left row 0 alone
}

TEST_F(Graphics, ColourNumberShowsThroughPaletteRegisterAndEntry) {
  EXPECT_EQ(bgi::getmaxcolor(), 15);
  auto white = pc::vga().shown_colour(15);
  EXPECT_EQ(white.r, 255);
  // Only register 15 is repointed: the colour number stays 15 but now shows entry 1.
  bgi::setpalette(15, 1);  // entry 1 of the defaults is blue
  auto blue = pc::vga().shown_colour(15);
  EXPECT_EQ(blue.r, 0);
  EXPECT_EQ(blue.b, 170);
}

TEST_F(Graphics, PortsSelectPlanesForVideoMemory) {
  // The low byte of the word picks the register and the high byte is its value: register 2 gets 4,
  // the bit of plane 2 alone.
  dos::outport(0x3C4, 0x0402);  // map mask: plane 2
  dos::pokeb(0xA000, 0, 0xFF);
  EXPECT_EQ(px(0, 0), 4);
  dos::outport(0x3CE, 0x0204);  // read map: plane 2
  EXPECT_EQ(dos::peekb(0xA000, 0), 0xFF);
  // Plane 1 was masked out of the write, so it still reads 0.
  dos::outport(0x3CE, 0x0104);
  EXPECT_EQ(dos::peekb(0xA000, 0), 0x00);
}

}  // namespace
