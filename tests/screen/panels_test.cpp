// SPDX-License-Identifier: GPL-2.0-or-later
// Panel rims, the title band, the outline and the work-area wipe, on pixels.
#include "screen/panels.h"
#include "pc/graphics.h"
#include "support/machine_test.h"

namespace {

// Each panel function draws on the emulated VGA screen, and single pixels or whole screens are
// then compared by colour number. The rims overlap at their corners, so the expected corner
// colours also fix the order in which the lines are drawn.
class Panels : public qtest::MachineTest {};

TEST_F(Panels, PlainPanelRimsAndColourState) {
  // The outer rim's right and bottom lines lie one pixel outside the rectangle, at 401 and 247.
  // The inner rim lies 6 pixels inside it, at 226, 216, 394 and 240, with colours 12 and 13
  // swapped.
  RunBar(220, 210, 400, 246);
  struct {
    int x, y, colour;
    const char* what;
  } cases[] = {
      {300, 228, 14, "face"},
      {300, 210, 12, "outer top"},
      {220, 228, 12, "outer left"},
      {220, 210, 12, "outer corner"},
      {401, 228, 13, "outer right, one column outside"},
      {300, 247, 13, "outer bottom, one row outside"},
      {401, 247, 13, "outside corner"},
      {400, 228, 14, "last column of the rectangle is face"},
      {394, 228, 12, "inner right"},
      {300, 240, 12, "inner bottom"},
      {300, 216, 13, "inner top"},
      {226, 228, 13, "inner left"},
      {394, 216, 13, "inner top-right corner ends up 13"},
      {226, 240, 13, "inner bottom-left corner ends up 13"},
      {402, 228, 0, "nothing two columns out"},
  };
  for (const auto& c : cases) EXPECT_EQ(px(c.x, c.y), c.colour) << c.what;
  // The drawing colour left behind counts too, because later lines drawn without setcolor would
  // use it.
  EXPECT_EQ(bgi::getcolor(), 13);
}

TEST_F(Panels, TheThreePlainPanelsDrawTheSamePixels) {
  auto snapshot = [] {
    std::vector<std::uint8_t> s(640 * 480);
    pc::vga().to_indexed(s.data());
    return s;
  };
  RunBar(180, 260, 440, 290);
  auto a = snapshot();
  // Without the reset, pixels of the panel before would hide any that the next one fails to draw.
  pc::reset_machine();
  Bar1(180, 260, 440, 290);
  auto b = snapshot();
  pc::reset_machine();
  MenuBar2(180, 260, 440, 290);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, snapshot());
}

TEST_F(Panels, TitleBand) {
  MenuBar1(239, 179, 401, 301);
  EXPECT_EQ(px(300, 186), 12);  // band top
  EXPECT_EQ(px(246, 200), 12);  // band left
  EXPECT_EQ(px(300, 206), 13);  // band bottom
  EXPECT_EQ(px(394, 200), 13);  // band right
  EXPECT_EQ(px(300, 196), 14);  // inside the band
  EXPECT_EQ(px(395, 250), 12);  // inner right edge still 12 below the band
  EXPECT_EQ(px(402, 250), 13);
}

TEST_F(Panels, BoxAddsWidthAndHeightToTheCorner) {
  bgi::setcolor(12);
  // The right edge is at 160 + 320 = 480 and the bottom at 120 + 240 = 360; the last two arguments
  // are not a corner.
  Box(160, 120, 320, 240);
  EXPECT_EQ(px(480, 200), 12);
  EXPECT_EQ(px(300, 360), 12);
  EXPECT_EQ(px(481, 200), 0);
  EXPECT_EQ(px(300, 300), 0);
}

TEST_F(Panels, CleanFillsTheInsideOfTheMenuFrame) {
  // Colour 3 covers more than the menu area, so the untouched frame lines at 160, 480, 120 and 360
  // show where the fill stops.
  bgi::setfillstyle(bgi::SOLID_FILL, 3);
  bgi::bar(150, 110, 490, 370);
  Clean();
  EXPECT_EQ(px(161, 121), 14);
  EXPECT_EQ(px(479, 359), 14);
  EXPECT_EQ(px(160, 200), 3);
  EXPECT_EQ(px(480, 200), 3);
  EXPECT_EQ(px(300, 120), 3);
  EXPECT_EQ(px(300, 360), 3);
}

}  // namespace
