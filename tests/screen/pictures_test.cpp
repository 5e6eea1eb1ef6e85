// SPDX-License-Identifier: GPL-2.0-or-later
// Both PCX loaders on small crafted files: decoding, plane order, palette, and bad files.
#include <gtest/gtest.h>

#include <string>

#include "pc/drives.h"
#include "pc/graphics.h"
#include "pc/vga.h"
#include "screen/pictures.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

// A header with the window (left, top)-(left + width - 1, top + height - 1); palette entry i
// is (4i, 8i, 12i) unless given.
std::string pcx(int width, int height, const std::string& data, int left = 0, int top = 0) {
  std::string h(128, '\0');
  // Stores a 16-bit value low byte first, as PCX headers hold them.
  auto put = [&](int at, int v) {
    h[static_cast<std::size_t>(at)] = static_cast<char>(v & 0xFF);
    h[static_cast<std::size_t>(at + 1)] = static_cast<char>((v >> 8) & 0xFF);
  };
  // The plane count and the bytes per line stay zero in this header, so the loaders have to assume
  // four planes and work out the line length from the window.
  h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 1;
  put(4, left);
  put(6, top);
  // The window's right and bottom edges are inclusive: 16 pixels from 0 end at 15.
  put(8, left + width - 1);
  put(10, top + height - 1);
  for (int i = 0; i < 16; ++i) {
    h[static_cast<std::size_t>(16 + 3 * i)] = static_cast<char>(4 * i);
    h[static_cast<std::size_t>(17 + 3 * i)] = static_cast<char>(8 * i);
    h[static_cast<std::size_t>(18 + 3 * i)] = static_cast<char>(12 * i);
  }
  return h + data;
}

// The top two bits mark a run and the low six hold its count, so one run covers at most 63 bytes:
// run(8, 0xFF) is C8 FF. A data byte of 0xC0 or more has to be written as a run of one.
std::string run(int count, int value) {
  return {static_cast<char>(0xC0 | count), static_cast<char>(value)};
}

class Pictures : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    pc::MachineOptions o;
    // The loaders get bare file names, which resolve in the folder the test writes to.
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  void show1(const std::string& file) {
    start.write("game.pcx", file);
    Showpcx1(0, 0, "game.pcx");
  }
  void show3(const std::string& file, int x = 200, int y = 124) {
    start.write("game1.pcx", file);
    Showpcx3(x, y, "game1.pcx");
  }
  // Gives the screen a known colour, so that a pixel nobody drew can be told from a drawn one.
  static void fill(int colour) {
    bgi::setfillstyle(bgi::SOLID_FILL, colour);
    bgi::bar(0, 0, 639, 479);
  }
  qtest::TempDir start;
};

TEST_F(Pictures, FullScreenPaletteFromTheHeader) {
  pc::Rgb before = pc::vga().dac_entry(0);
  show1(pcx(8, 1, run(4, 0)));
  for (int i = 0; i < 16; ++i) {
    // Colour i is routed to DAC entry i + 1. The header's 8-bit values are divided by 4 for the
    // 6-bit DAC: colour 15 has 60, 120, 180 and becomes 15, 30, 45.
    EXPECT_EQ(pc::vga().palette_register(i), i + 1);
    pc::Rgb e = pc::vga().dac_entry(i + 1);
    EXPECT_EQ(e.r, i);  // 4i / 4
    EXPECT_EQ(e.g, 2 * i);
    EXPECT_EQ(e.b, 3 * i);
  }
  pc::Rgb after = pc::vga().dac_entry(0);
  EXPECT_TRUE(after.r == before.r && after.g == before.g && after.b == before.b)
      << "colour entry 0 is never written";
}

// The eight bytes of a scan line are two for each plane, plane 0 first. A run of three 0xFF fills
// both bytes of plane 0 and the first of plane 1, so pixels 0 to 7 get 1 + 2 = 3 and pixels 8 to
// 15 get 1. With 0x30 in the first bytes of planes 0 and 2, pixel 2 gets 1 + 4 = 5.
TEST_F(Pictures, FullScreenDecoding) {
  // 16 wide: plane lines of 2 bytes, scan lines of 8.
  struct {
    const char* what;
    int width;
    std::string data;
    int x, y, colour;
  } cases[] = {
      {"a run over the whole scan line", 16, run(8, 0xFF), 15, 0, 15},
      {"plane p gives colour bit p", 16, std::string("\x30\x00\x00\x00\x30\x00\x00\x00", 8), 2, 0,
       5},
      {"a run crosses plane lines", 16, run(3, 0xFF) + std::string(5, '\0'), 3, 0, 3},
      {"(and stops where it ends)", 16, run(3, 0xFF) + std::string(5, '\0'), 8, 0, 1},
      {"count 0 emits nothing and eats a byte", 16, run(0, 0xFF) + std::string(8, '\x01'), 15, 0,
       15},
      {"(so the data starts after it)", 16, run(0, 0xFF) + std::string(8, '\x01'), 14, 0, 0},
      {"a run past the line end is cut", 16, run(63, 0x80) + run(8, 0x01), 0, 0, 15},
      {"(the next line starts fresh)", 16, run(63, 0x80) + run(8, 0x01), 15, 1, 15},
      {"(and its surplus is dropped)", 16, run(63, 0x80) + run(8, 0x01), 0, 1, 0},
      {"a code byte below 192 is a literal", 16, std::string("\xBF\x00\x00\x00\x00\x00\x00\x00", 8),
       0, 0, 1},
      {"width 10: the spare bits show", 10, run(8, 0x3F), 12, 0, 15},
      {"below the picture: colour 12", 16, run(16, 0xFF), 0, 2, 12},
      {"right of it: colour 12", 16, run(16, 0xFF), 16, 0, 12},
  };
  for (const auto& c : cases) {
    // Every case starts from a fresh machine, with the start folder configured again, so no
    // picture shows through from the case before.
    pc::reset_machine();
    SetUp();
    show1(pcx(c.width, 2, c.data));
    EXPECT_EQ(px(c.x, c.y), c.colour) << c.what;
  }
}

TEST_F(Pictures, FullScreenIgnoresWindowLeftAndTop) {
  show1(pcx(16, 1, run(8, 0xFF), 100, 50));
  EXPECT_EQ(px(0, 0), 15);
  // A picture placed by its window would have colour 15 here; 12 is the background around it.
  EXPECT_EQ(px(100, 50), 12);
}

TEST_F(Pictures, FullScreenBadFiles) {
  fill(3);
  // A loader that set the palette would put 6 in register 5, so 40 shows that it was left alone.
  pc::vga().set_palette_register(5, 40);
  Showpcx1(0, 0, "none.pcx");
  EXPECT_EQ(px(0, 0), 3) << "a missing file changes nothing";
  show1(pcx(16, 1, "").substr(0, 100));
  EXPECT_EQ(px(0, 0), 3) << "a file shorter than its header changes nothing";
  EXPECT_EQ(pc::vga().palette_register(5), 40);

  // Four rows are announced, but the data holds two full rows of 8 bytes and 3 bytes of the third.
  show1(pcx(16, 4, run(8, 0xFF) + run(8, 0x00) + run(3, 0xFF)));
  EXPECT_EQ(px(0, 0), 15);
  EXPECT_EQ(px(0, 1), 0);
  EXPECT_EQ(px(0, 2), 12) << "the row the data ends in is left out";
  EXPECT_EQ(pc::vga().palette_register(5), 6) << "the palette is still set";

  // 656 wide: plane lines of 82 bytes, of which the screen holds 80.
  std::string wide;
  // Each plane line has 80 zero bytes, split 63 + 17 because of the run limit, and then two 0xFF
  // bytes for columns 640 to 655. Lit pixels at the right edge or in the next row would give away
  // a wrap.
  for (int p = 0; p < 4; ++p) wide += run(63, 0x00) + run(17, 0x00) + run(2, 0xFF);
  show1(pcx(656, 2, wide + wide));
  EXPECT_EQ(px(639, 0), 0) << "columns past 639 are dropped, not wrapped";
  EXPECT_EQ(px(0, 1), 0) << "the next scan line is in step";
  EXPECT_EQ(px(0, 2), 12) << "nothing spills into the row below";

  std::string tall;
  // A row 8 pixels wide takes four bytes, one for each plane.
  for (int row = 0; row < 600; ++row) tall += run(4, 0xFF);
  show1(pcx(8, 600, tall));
  EXPECT_EQ(px(0, 479), 15) << "a tall picture fills the screen and stops there";
}

TEST_F(Pictures, PlacedLoaderPlaneOrderAndPosition) {
  fill(0);
  pc::vga().set_palette_register(3, 33);
  // 8 wide: one byte per plane line. Row 0: only the first plane; row 1: only the last.
  show3(pcx(8, 2, run(1, 0xFF) + std::string(6, '\0') + run(1, 0xFF), 30, 40));
  // This is the reverse of the full-screen loader, where the first plane is bit 0. The window's
  // 30, 40 plays no part in the position either.
  EXPECT_EQ(px(200, 124), 8) << "the file's first plane is colour bit 3";
  EXPECT_EQ(px(207, 125), 1) << "its last plane is bit 0";
  EXPECT_EQ(px(208, 124), 0);
  EXPECT_EQ(px(200, 126), 0);
  EXPECT_EQ(pc::vga().palette_register(3), 33) << "the palette is left alone";
}

// With 8 pixels a row is four bytes, the first plane counting 8. Two bytes of 0xFF and two of 0
// give 8 + 4 = 12. At x 200 a width of 440 ends on column 639, the last one, and 448 no longer
// fits.
TEST_F(Pictures, PlacedLoaderDecodingAndLimits) {
  struct {
    const char* what;
    int width, height;
    std::string data;
    int x, y, colour;
  } cases[] = {
      {"runs cross plane lines", 8, 1, run(2, 0xFF) + run(2, 0), 200, 124, 12},
      {"a run past the line end is cut", 8, 2, run(60, 0xFF) + run(4, 0x80), 201, 125, 0},
      {"(the next row decodes fresh)", 8, 2, run(60, 0xFF) + run(4, 0x80), 200, 125, 15},
      {"count 0 eats a byte", 8, 1, run(0, 0xFF) + run(4, 0x80), 200, 124, 15},
      {"the unfinished last row is not drawn", 8, 2, run(4, 0xFF) + run(2, 0xFF), 200, 125, 7},
      {"(the rows before it stay)", 8, 2, run(4, 0xFF) + run(2, 0xFF), 200, 124, 15},
      {"ending on a run's data byte", 8, 2, run(4, 0xFF) + "\xC2", 200, 125, 7},
      {"wider than 440 at x 200 draws nothing", 448, 1,
       run(56, 0xFF) + run(56, 0xFF) + run(56, 0xFF) + run(56, 0xFF), 200, 124, 7},
      {"440 wide still fits", 440, 1, run(55, 0xFF) + run(55, 0xFF) + run(55, 0xFF) + run(55, 0xFF),
       639, 124, 15},
      {"wider than the block buffer: nothing", 700, 1, std::string(400, '\xFF'), 200, 124, 7},
  };
  for (const auto& c : cases) {
    // The machine is not reset between cases; the fill wipes the last picture, and a 7 then means
    // nothing was drawn there.
    fill(7);
    show3(pcx(c.width, c.height, c.data));
    EXPECT_EQ(px(c.x, c.y), c.colour) << c.what;
  }
}

TEST_F(Pictures, PlacedLoaderBadFilesAndTheScreenEdge) {
  fill(7);
  Showpcx3(200, 124, "none.pcx");
  // 127 bytes is one short of the header, the closest a file can come and still be refused.
  show3(pcx(8, 1, run(4, 0xFF)).substr(0, 127));
  EXPECT_EQ(px(200, 124), 7) << "missing or short files draw nothing";
  std::string rows;
  for (int r = 0; r < 10; ++r) rows += run(4, 0xFF);
  // Ten rows from 475 would reach 484. The first five are on the screen and the rest fall below
  // it.
  show3(pcx(8, 10, rows), 0, 475);
  EXPECT_EQ(px(0, 479), 15) << "rows down to 479 are shown";
}

}  // namespace
