// SPDX-License-Identifier: GPL-2.0-or-later
// The texts the screen shows: drawn strings, hidden by what is drawn over them, back when the
// saved block under a dialogue is put back, and the highlighted item of a menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/screen_text.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "text/chi.h"

namespace {

class ShownTexts : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    pc::keep_screen_texts(true);
    // A and B in the list, both with ink in every row; 一 (A4 40) solid.
    qtest::set_glyph_tables(
        "AB\xA4\x40", qtest::glyph_table(2, [](int r) -> unsigned char { return r ? 0x3C : 0x18; }),
        "", std::string(4, '\0') + std::string(30, '\xFF'));
  }
  void TearDown() override {
    pc::keep_screen_texts(false);
    MachineTest::TearDown();
  }
  static std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& t : pc::shown_texts()) out.push_back(t.bytes + (t.marked ? "*" : ""));
    return out;
  }
  static void panel(int l, int t, int r, int b, int colour) {
    bgi::setfillstyle(bgi::SOLID_FILL, colour);
    bgi::bar(l, t, r, b);
  }
};

TEST_F(ShownTexts, InReadingOrderWithoutBlanks) {
  Chi("B", 300, 40, 11, 14);
  Chi("A\xA4\x40", 100, 40, 11, 14);
  Chi("AB", 100, 20, 11, 14);
  Chi("   ", 200, 60, 11, 14);
  Chi("\xA1\x40", 240, 60, 11, 14);  // a full-width space
  EXPECT_EQ(shown(), (std::vector<std::string>{"AB", "A\xA4\x40", "B"}));
}

TEST_F(ShownTexts, ADialogueHidesWhatItCoversAndPuttingBackTheSavedBlockShowsItAgain) {
  Chi("AB", 100, 100, 11, 14);
  Chi("BA", 400, 100, 11, 14);
  std::vector<unsigned char> saved(bgi::imagesize(90, 90, 200, 130));
  bgi::getimage(90, 90, 200, 130, saved.data());
  panel(90, 90, 200, 130, 3);
  Chi("B", 110, 110, 12, 3);
  EXPECT_EQ(shown(), (std::vector<std::string>{"BA", "B"}));
  bgi::putimage(90, 90, saved.data(), bgi::COPY_PUT);
  EXPECT_EQ(shown(), (std::vector<std::string>{"AB", "BA"}));
}

TEST_F(ShownTexts, BlanksDrawnOverAMessageEraseIt) {
  panel(0, 0, 639, 479, 14);
  Chi("AAB", 252, 270, 11, 14);
  Chi("   ", 252, 270, 14, 14);
  EXPECT_TRUE(shown().empty());
}

TEST_F(ShownTexts, TheItemInOtherColoursIsTheMenusHighlight) {
  const char* items[] = {"A", "B", "AB"};
  auto draw = [&](int highlighted) {
    for (int i = 0; i < 3; ++i)
      Chi(items[i], 280, 200 + 24 * i, i == highlighted ? 12 : 11, i == highlighted ? 11 : 14);
  };
  draw(0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"A*", "B", "AB"}));
  draw(2);
  EXPECT_EQ(shown(), (std::vector<std::string>{"A", "B", "AB*"}));
  draw(0);  // the colours drawn before come back: still one text each
  EXPECT_EQ(shown(), (std::vector<std::string>{"A*", "B", "AB"}));
}

TEST_F(ShownTexts, NoneAreKeptWithoutAReader) {
  pc::keep_screen_texts(false);
  Chi("AB", 100, 20, 11, 14);
  EXPECT_TRUE(shown().empty());
  pc::keep_screen_texts(true);
  Chi("AB", 100, 20, 11, 14);
  EXPECT_EQ(shown(), (std::vector<std::string>{"AB"}));
}

TEST_F(ShownTexts, NothingOutsideTheGraphicsScreen) {
  Chi("AB", 10, 10, 11, 14);
  bgi::closegraph();
  EXPECT_TRUE(shown().empty());
}

}  // namespace
