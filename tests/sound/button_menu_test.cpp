// SPDX-License-Identifier: GPL-2.0-or-later
// The sound setup's panels and menus: frame pixels, the highlight, wrapping, keys ignored.
#include "sound/button_menu.h"

#include "pc/graphics.h"
#include "support/sound_fixture.h"
#include "texts/sound_sound_setup.h"

namespace {

class ButtonMenu : public qtest::SoundTest {};

TEST_F(ButtonMenu, ThePanelIsSizedToItsTitleWithTwoFramesAndATitleStrip) {
  DispMenu(210, 110, Menu8, 4);  // 12-byte title, 4 rows: (210, 110)-(344, 246)
  struct Pixel {
    int x, y, colour;
  };
  const Pixel pixels[] = {
      {210, 110, 12}, {277, 110, 12}, {210, 200, 12}, {344, 200, 13}, {277, 246, 13},
      {344, 110, 13}, {215, 200, 13}, {277, 115, 13}, {339, 200, 12}, {277, 241, 12},
      {216, 130, 12}, {277, 116, 12}, {338, 130, 13}, {277, 146, 13}, {345, 200, 0},
      {277, 247, 0},  {250, 230, 14},
  };
  for (const auto& p : pixels) EXPECT_EQ(px(p.x, p.y), p.colour) << p.x << "," << p.y;
  for (int row = 0; row < 4; ++row) {
    std::vector<std::uint8_t> screen(640 * 480);
    pc::vga().to_indexed(screen.data());
    EXPECT_TRUE(shows(screen, Menu8[row], 229, 124 + 30 * row, 11, 14)) << row;
  }
}

TEST_F(ButtonMenu, UpAndDownWrapAndOnlyEnterChooses) {
  struct Case {
    int count, first;
    const char* keys;
    int chosen;
  };
  const Case cases[] = {
      {6, 1, "UE", 5},
      {6, 5, "DE", 1},
      {6, 3, "E", 3},
      {2, 1, "UDDUE", 1},
      {4, 1,
       "xyq1LR\x08"
       "E",
       1},
      {6, 2, "DDDUE", 4},
      {6, 1, "UUUUUUE", 5},
  };
  for (const auto& k : cases) {
    keys(k.keys);
    SCOPED_TRACE(k.keys);
    EXPECT_EQ(MenuBar(210, 110, Menu1, k.count, k.first), k.chosen) << k.keys;
  }
}

TEST_F(ButtonMenu, TheHighlightFollowsTheKeysAndTheScreenComesBack) {
  bgi::setfillstyle(bgi::SOLID_FILL, 5);
  bgi::bar(200, 100, 400, 330);
  DispMenu(380, 80, Menu7, 5);  // a panel beside the menu stays
  std::vector<std::uint8_t> before(640 * 480);
  pc::vga().to_indexed(before.data());
  keys("D");
  keys("x");
  keys("E");
  EXPECT_EQ(MenuBar(210, 110, Menu1, 6, 2), 3);
  ASSERT_EQ(host.screens.size(), 3u);
  // First: row 2 highlighted (12 on 13), row 3 plain; then row 3 after Down; Esc changed nothing.
  EXPECT_TRUE(shows(host.screens[0], Menu1[2], 229, 184, 12, 13));
  EXPECT_TRUE(shows(host.screens[0], Menu1[3], 229, 214, 11, 14));
  EXPECT_TRUE(shows(host.screens[1], Menu1[2], 229, 184, 11, 14));
  EXPECT_TRUE(shows(host.screens[1], Menu1[3], 229, 214, 12, 13));
  EXPECT_EQ(host.screens[2], host.screens[1]);
  // Only the text cells change colour: the panel right of a row's text stays 14.
  EXPECT_EQ(at(host.screens[1], 229 + 13 * 8 + 4, 220), 14);
  // The area is back as it was (the comparison drawings above are not inside it).
  std::vector<std::uint8_t> after(640 * 480);
  pc::vga().to_indexed(after.data());
  int differing = 0;
  for (int y = 100; y <= 330; ++y)
    for (int x = 200; x < 640; ++x) differing += before[y * 640 + x] != after[y * 640 + x];
  EXPECT_GT(differing, 0);  // the comparison drawings
  pc::vga().to_indexed(after.data());
  keys("E");
  MenuBar(210, 110, Menu1, 6, 1);
  std::vector<std::uint8_t> again(640 * 480);
  pc::vga().to_indexed(again.data());
  EXPECT_EQ(again, after);
}

}  // namespace
