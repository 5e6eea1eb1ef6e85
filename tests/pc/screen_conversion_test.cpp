// SPDX-License-Identifier: GPL-2.0-or-later
// The fast byte-wise paths agree pixel for pixel with the screen's colour numbers: conversion
// for presentation and screenshots, and image blocks at every bit alignment and put mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pc/graphics.h"
#include "support/machine_test.h"

namespace {

// Fills the four planes with repeatable noise and compares the bulk operations with a slow model
// built from px(), one pixel at a time. One test converts the whole screen to colour numbers and
// to ARGB; the other copies blocks between many positions in five put modes. Both count mismatches
// and check the total once, so a broken path gives one failure instead of thousands.
class ScreenConversion : public qtest::MachineTest {
 protected:
  void scramble(unsigned seed) {
    std::mt19937 rng(seed);
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < pc::Vga::kPlaneBytes; ++i)
        pc::vga().plane(p)[i] = static_cast<std::uint8_t>(rng());
    pc::vga().touch();
  }
};

TEST_F(ScreenConversion, IndexedAndArgbFollowEveryPixel) {
  scramble(1);
  // Colour 5 now shows entry 33: argb must follow the palette register while idx keeps the number
  // 5.
  bgi::setpalette(5, 33);
  std::vector<std::uint8_t> idx(640 * 480);
  std::vector<std::uint32_t> argb(640 * 480);
  pc::vga().to_indexed(idx.data());
  pc::vga().to_argb(argb.data());
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      int c = px(x, y);
      pc::Rgb rgb = pc::vga().shown_colour(c);
      std::uint32_t want =
          0xFF000000u | (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
      wrong += idx[y * 640 + x] != c;
      wrong += argb[y * 640 + x] != want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScreenConversion, BlocksRoundTripAtEveryAlignmentAndMode) {
  scramble(2);
  int wrong = 0;
  for (int src_x : {0, 3, 8, 13})
    for (int w : {1, 5, 8, 9, 16, 17, 23})
      for (int dst_x : {0, 1, 7, 8, 250, 639 - w + 1})
        for (int op : {bgi::COPY_PUT, bgi::XOR_PUT, bgi::OR_PUT, bgi::AND_PUT, bgi::NOT_PUT}) {
          const int h = 3, src_y = 10, dst_y = 477;  // the last row is cut at 479
          std::vector<std::uint8_t> block(bgi::imagesize(0, 0, w - 1, h - 1));
          bgi::getimage(src_x, src_y, src_x + w - 1, src_y + h - 1, block.data());
          // old keeps nine margin columns on each side, more than a whole byte, so a write that
          // spills into a neighbouring byte is caught. Column i is stored at i + 9.
          std::vector<int> src(w * h), old((w + 18) * h);
          for (int r = 0; r < h; ++r)
            for (int i = 0; i < w; ++i) src[r * w + i] = px(src_x + i, src_y + r);
          // Read again for each case, because the destination still holds what earlier puts left
          // there.
          for (int r = 0; r < h; ++r)
            for (int i = -9; i < w + 9; ++i) old[r * (w + 18) + i + 9] = px(dst_x + i, dst_y + r);
          bgi::putimage(dst_x, dst_y, block.data(), op);
          for (int r = 0; r < h; ++r)
            for (int i = -9; i < w + 9; ++i) {
              int o = old[r * (w + 18) + i + 9];
              int want = o;
              if (dst_y + r < 480 && i >= 0 && i < w) {
                int s = src[r * w + i];
                // ~s sets the bits above the four planes too; & 15 drops them, so 0b0110 becomes
                // 0b1001.
                want = op == bgi::XOR_PUT   ? (o ^ s)
                       : op == bgi::OR_PUT  ? (o | s)
                       : op == bgi::AND_PUT ? (o & s)
                       : op == bgi::NOT_PUT ? (~s & 15)
                                            : s;
              }
              if (px(dst_x + i, dst_y + r) != want) ++wrong;
            }
        }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
