// SPDX-License-Identifier: GPL-2.0-or-later
// Plane-wise region save: byte widening, the H = y2 - y1 rule and exact round trips.
#include <cstdint>
#include <vector>

#include "pc/graphics.h"
#include "screen/region.h"
#include "support/machine_test.h"

namespace {

class Region : public qtest::MachineTest {
 protected:
  // A pattern using every colour, so all four planes carry information.
  static void paint_pattern() {
    for (int y = 150; y < 280; ++y)
      for (int x = 170; x < 490; ++x) pc::vga().set_pixel(x, y, (x * 7 + y * 3) & 15);
  }
};

TEST_F(Region, ErrorDialogueAreaSizeAndWidening) {
  std::vector<std::uint8_t> buf(20000, 0xEE);
  paint_pattern();
  GetImage(180, 160, 480, 270, buf.data());
  EXPECT_EQ(buf[0] | (buf[1] << 8), 38);
  EXPECT_EQ(buf[2] | (buf[3] << 8), 110);
  EXPECT_EQ(buf[16724], 0xEE);  // 4 + 4 * 38 * 110 bytes written, no more
  bgi::setfillstyle(bgi::SOLID_FILL, 0);
  bgi::bar(0, 0, 639, 479);
  PutImage(180, 160, buf.data());
  EXPECT_EQ(px(176, 160), (176 * 7 + 160 * 3) & 15);  // widened to the byte on the left
  EXPECT_EQ(px(479, 269), (479 * 7 + 269 * 3) & 15);
  EXPECT_EQ(px(175, 200), 0);
  EXPECT_EQ(px(480, 200), 0);
  EXPECT_EQ(px(300, 270), 0);  // row y2 is never saved
}

TEST_F(Region, RoundTripRestoresEveryPixelAfterOverdrawing) {
  paint_pattern();
  std::vector<std::uint8_t> before(640 * 480), after(640 * 480);
  pc::vga().to_indexed(before.data());
  std::vector<std::uint8_t> buf(20000);
  GetImage(180, 160, 480, 270, buf.data());
  bgi::setfillstyle(bgi::SOLID_FILL, 9);
  bgi::bar(176, 160, 479, 269);
  PutImage(180, 160, buf.data());
  pc::vga().to_indexed(after.data());
  EXPECT_EQ(before, after);
}

TEST_F(Region, PutAtAnotherPlaceMovesByWholeBytes) {
  pc::vga().set_pixel(16, 10, 7);
  std::vector<std::uint8_t> buf(4 + 4 * 1 * 1);
  GetImage(16, 10, 24, 11, buf.data());  // one byte, one row
  PutImage(45, 100, buf.data());         // x rounds down to 40
  EXPECT_EQ(px(40, 100), 7);
  EXPECT_EQ(px(45, 100), 0);
}

}  // namespace
