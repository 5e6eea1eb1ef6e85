// SPDX-License-Identifier: GPL-2.0-or-later
// The main menu: its keys, its highlight, its frame on pixels, and its texts' Big5 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "install/menu.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "texts/install_menu.h"

namespace {

// Runs the main menu on keys queued beforehand and checks the item number it returns and the
// pixels it leaves. A sequence has to end with Enter; without it the queue runs dry and the
// default host ends the program. The panel stays on the screen after the menu returns, so the
// tests can read highlight and frame then, and a caller that wants the old picture back must save
// and restore it.
class MainMenu : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(qtest::load_glyph_files(qtest::demo_start_dir()));
  }
  static void keys(const char* spec) {  // U up, D down, E Enter, x Esc, other: that byte
    // F sends extended code 59, which the menu has to ignore; the arrows are extended codes too,
    // Enter and Esc plain bytes.
    for (const char* k = spec; *k; ++k) {
      if (*k == 'U')
        pc::keyboard().push_extended(72);
      else if (*k == 'D')
        pc::keyboard().push_extended(80);
      else if (*k == 'E')
        pc::keyboard().push_char(13);
      else if (*k == 'x')
        pc::keyboard().push_char(27);
      else if (*k == 'F')
        pc::keyboard().push_extended(59);
      else
        pc::keyboard().push_char(static_cast<std::uint8_t>(*k));
    }
  }
  // Colours found in the cells of item i's text (four Big5 characters at most).
  static bool item_in(int i, int ink, int background) {
    // A third colour fails at once, and cells without any ink fail at the end. Two 16-pixel
    // characters are scanned, the whole length of the shortest item; item 1 covers rows 220 to
    // 234.
    bool saw_ink = false;
    for (int y = 200 + 20 * i; y < 215 + 20 * i; ++y)
      for (int x = 270; x < 270 + 16 * 2; ++x) {
        int p = px(x, y);
        if (p != ink && p != background) return false;
        saw_ink |= p == ink;
      }
    return saw_ink;
  }
};

TEST_F(MainMenu, KeysChooseTheItem) {
  // The selection stops at both ends instead of wrapping: DDUUUDE goes 1, 2, 1, 0, 0, 1.
  struct {
    const char* keys;
    int item;
  } cases[] = {
      {"E", 0},   {"DE", 1}, {"DDE", 2},    {"DDUE", 1}, {"DDDDE", 2},
      {"UUE", 0}, {"xE", 0}, {"DxyN1E", 1}, {"DFE", 1},  {"DDUUUDE", 1},
  };
  for (const auto& c : cases) {
    // Keys left over from a failed case would otherwise be read by the next one.
    pc::keyboard().reset();
    keys(c.keys);
    EXPECT_EQ(menu(), c.item) << c.keys;
    EXPECT_TRUE(pc::keyboard().empty()) << c.keys << ": Enter ends the menu at once";
  }
}

TEST_F(MainMenu, WithoutEnterTheMenuDoesNotReturn) {
  keys("DDU");
  try {
    menu();
    FAIL() << "menu returned without Enter";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 4);  // the default host: no more keys
  }
}

TEST_F(MainMenu, HighlightFollowsTheSelection) {
  keys("DE");
  menu();
  EXPECT_TRUE(item_in(0, 11, 14));
  EXPECT_TRUE(item_in(1, 12, 11));
  EXPECT_TRUE(item_in(2, 11, 14));
}

TEST_F(MainMenu, FrameLineForLine) {
  keys("E");
  menu();
  // The panel spans x 154 to 486 and y 114 to 366; the points at y = 113 and x = 487 lie just
  // outside.
  struct {
    int x, y, colour;
    const char* what;
  } cases[] = {
      {300, 114, 12, "outer top"},
      {154, 200, 12, "outer left"},
      {155, 200, 12, "second left"},
      {300, 115, 12, "second top"},
      {486, 200, 13, "outer right"},
      {485, 200, 13, "inner right line"},
      {300, 366, 13, "bottom"},
      {160, 200, 12, "inner frame left"},
      {480, 200, 12, "inner frame right"},
      {300, 360, 12, "inner frame bottom"},
      {161, 200, 13, "inner highlight left"},
      {300, 121, 13, "inner highlight top"},
      {300, 146, 13, "separator"},
      {300, 300, 14, "face"},
      {485, 113, 13, "one pixel above the panel"},
      {484, 113, 0, "left of it"},
      {487, 200, 0, "right of the panel"},
  };
  for (const auto& c : cases) EXPECT_EQ(px(c.x, c.y), c.colour) << c.what;
}

TEST_F(MainMenu, RestoringTheSavedAreaLeavesTheRimPixelAbove) {
  std::vector<unsigned char> save(bgi::imagesize(154, 114, 486, 366));
  bgi::getimage(154, 114, 486, 366, save.data());
  keys("E");
  menu();
  // The saved rectangle starts at y = 114, so the pixel at (485, 113) is out of its reach and
  // keeps colour 13.
  bgi::putimage(154, 114, save.data(), bgi::COPY_PUT);
  EXPECT_EQ(px(485, 113), 13);
  EXPECT_EQ(px(485, 114), 0);
  EXPECT_EQ(px(300, 200), 0);
}

TEST(MenuTexts, Big5ByteLengths) {
  EXPECT_EQ(std::strlen(MenuTitle), 26u);  // 7 letters, 9 Big5 characters, 4 more bytes
  // Big5 takes two bytes a character: four characters in each of the first two items, two in the
  // third.
  EXPECT_EQ(std::strlen(MenuItem[0]), 8u);
  EXPECT_EQ(std::strlen(MenuItem[1]), 8u);
  EXPECT_EQ(std::strlen(MenuItem[2]), 4u);
  // Plain char may be signed, and 0xB5 would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(MenuItem[2][0]), 0xB5);  // 結 is B5 B2
  EXPECT_EQ(static_cast<unsigned char>(MenuItem[2][1]), 0xB2);
}

}  // namespace
