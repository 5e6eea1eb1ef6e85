// SPDX-License-Identifier: GPL-2.0-or-later
// Glyph drawing on pixels: the colour forms, the walk over the string, cell widths.
#include <gtest/gtest.h>

#include <string>

#include "pc/graphics.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "text/chi.h"

namespace {

// List: A, B, 一 (A4 40), ， (A1 41). Glyphs: A has ink in its left four columns, B is solid,
// 一 has ink in its left eight columns, ， in its right eight.
class ChiDrawing : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    qtest::set_glyph_tables(
        "AB\xA4\x40\xA1\x41",
        qtest::glyph_table(2, [](int r) -> unsigned char { return r == 0 ? 0xF0 : 0xFF; }),
        wide_table(0x00, 0xFF), wide_table(0xFF, 0x00));
  }
  static std::string wide_table(unsigned char left, unsigned char right) {
    std::string t(kGlyphRecordBytes, '\0');
    for (int r = 0; r < 15; ++r) {
      t[static_cast<std::size_t>(4 + 2 * r)] = static_cast<char>(left);
      t[static_cast<std::size_t>(5 + 2 * r)] = static_cast<char>(right);
    }
    return t;
  }
  static void fill(int colour) {
    bgi::setfillstyle(bgi::SOLID_FILL, colour);
    bgi::bar(0, 0, 639, 479);
  }
  // Every pixel of the 8 x 15 cell at (x, y) whose column is in [from, to) has colour c.
  static bool cell_is(int x, int y, int from, int to, int c) {
    for (int row = 0; row < 15; ++row)
      for (int col = from; col < to; ++col)
        if (px(x + col, y + row) != c) return false;
    return true;
  }
};

TEST_F(ChiDrawing, ResultingPixelsOfEveryColourForm) {
  struct {
    int ink, background;
    int on, off;  // pixel with glyph bit 1, with glyph bit 0, over a screen of colour 7
    const char* what;
  } cases[] = {
      {11, 16, 11, 7, "background 16: transparent"},
      {11, 15, 11, 7, "background 15: transparent"},
      {31, 16, 15, 7, "ink 31 on 16: ink 15, transparent"},
      {31, 14, 15, 7 & 14, "ink 31: ink 15, the screen AND the background"},
      {31, 15, 15, 7, "ink 31 on 15"},
      {5, 15, 5, 15, "ink 5 on 15 is opaque"},
      {11, 14, 11, 14, "ordinary text"},
      {12, 11, 12, 11, "menu highlight"},
      {12, 13, 12, 13, "button highlight"},
      {9, 14, 9, 14, "lit star"},
      {14, 14, 14, 14, "erasing"},
      {16 + 11, 16 + 14, 11, 14, "only the low four bits colour"},
      {0, 0, 0, 0, "black on black"},
  };
  for (const auto& c : cases) {
    fill(7);
    Chi("A", 100, 100, c.ink, c.background);
    EXPECT_TRUE(cell_is(100, 100, 0, 4, c.on)) << c.what;
    EXPECT_TRUE(cell_is(100, 100, 4, 8, c.off)) << c.what;
    EXPECT_EQ(px(108, 100), 7) << c.what << ": nothing right of the cell";
    EXPECT_EQ(px(100, 115), 7) << c.what << ": nothing below the cell";
  }
}

TEST_F(ChiDrawing, WalkOverTheString) {
  struct {
    const char* s;
    int solid_at;  // column of the cell where B's solid cell must stand
    const char* what;
  } cases[] = {
      {"B", 200, "first cell at the pen"},
      {"AB", 208, "a single byte moves the pen by 8"},
      {"\xA4\x40"
       "B",
       216, "a standard character moves it by 16"},
      {"\xA1\x41"
       "B",
       216, "a symbol moves it by 16"},
      {"A\r\nB", 208, "CR and LF neither draw nor move"},
      {"A\x85\x41"
       "B",
       208, "a lead byte 0x81-0xA0 is skipped with its trail"},
      {"A\xFA\xA1"
       "B",
       208, "a lead byte 0xFA-0xFF is skipped with its trail"},
      {"ZB", 208, "a character not in the list moves the pen"},
      {"\x80"
       "B",
       208, "0x80 is a single-byte character that is never found"},
  };
  for (const auto& c : cases) {
    fill(0);
    Chi(c.s, 200, 50, 12, 13);
    EXPECT_TRUE(cell_is(c.solid_at, 50, 0, 8, 12)) << c.what;
    EXPECT_EQ(px(c.solid_at + 8, 50), 0) << c.what << ": the string ends after B";
  }
}

TEST_F(ChiDrawing, CellsOfCharactersWithoutGlyphShowTheBackground) {
  fill(0);
  Chi("Z", 10, 10, 12, 13);
  EXPECT_TRUE(cell_is(10, 10, 0, 8, 13));
  qtest::set_glyph_tables("AB", qtest::glyph_table(1, [](int) -> unsigned char { return 0xFF; }),
                          "", "");
  Chi("B", 30, 10, 12, 13);  // B's record lies past the end of a one-record table
  EXPECT_TRUE(cell_is(30, 10, 0, 8, 13));
  Chi("\xA4\x40", 50, 10, 12, 13);  // no standard table at all
  EXPECT_TRUE(cell_is(50, 10, 0, 8, 13));
  EXPECT_TRUE(cell_is(58, 10, 0, 8, 13));
}

TEST_F(ChiDrawing, LeadByteBeforeTheTerminatorEndsTheString) {
  fill(0);
  char s[3] = {'A', '\xA4', '\0'};
  Chi(s, 100, 100, 12, 13);
  EXPECT_EQ(px(100, 100), 12);
  EXPECT_EQ(px(108, 100), 0);
}

TEST_F(ChiDrawing, WideGlyphsTakeBothBytesOfEachRow) {
  fill(0);
  Chi("\xA4\x40\xA1\x41", 300, 200, 11, 14);
  EXPECT_TRUE(cell_is(300, 200, 0, 8, 11));
  EXPECT_TRUE(cell_is(300, 200, 8, 16, 14));
  EXPECT_TRUE(cell_is(316, 200, 0, 8, 14));
  EXPECT_TRUE(cell_is(316, 200, 8, 16, 11));
}

TEST_F(ChiDrawing, OpaqueTextReplacesOldTextAndErasingPaintsThePanelColour) {
  fill(14);
  Chi("BB", 100, 100, 11, 14);
  Chi("AA", 100, 100, 11, 14);
  EXPECT_TRUE(cell_is(100, 100, 0, 4, 11));
  EXPECT_TRUE(cell_is(100, 100, 4, 8, 14));
  EXPECT_TRUE(cell_is(108, 100, 4, 8, 14));
  Chi("BA\xA4\x40", 100, 100, 14, 14);
  for (int x = 100; x < 132; x += 8) EXPECT_TRUE(cell_is(x, 100, 0, 8, 14)) << x;
}

TEST_F(ChiDrawing, AGlyphReachingPastColumn639IsNotDrawn) {
  fill(0);
  Chi("B", 632, 0, 12, 13);  // fits exactly
  EXPECT_EQ(px(639, 0), 12);
  Chi("\xA4\x40", 630, 20, 12, 13);  // would reach column 645: putimage refuses the block
  EXPECT_EQ(px(630, 20), 0);
}

class ChiWithBuiltGlyphs : public qtest::MachineTest {};

TEST_F(ChiWithBuiltGlyphs, StringWidthsMatchTheirBlanks) {
  ASSERT_TRUE(qtest::load_glyph_files(qtest::demo_start_dir()));
  struct {
    const char* s;
    int width;
  } cases[] = {
      {"\xBD\xD0\xBF\xEF 1.44M \xBA\xCF\xBA\xD0\xBE\xF7", 136},  // 請選 1.44M 磁碟機
      {"\xA6\xB9\xB3\xA1\xB5\x77\xBA\xD0\xAE\x65\xB6\x71\xA4\xA3\xB0\xF7",
       128},  // 此部硬碟容量不夠
  };
  for (const auto& c : cases) {
    bgi::setfillstyle(bgi::SOLID_FILL, 0);
    bgi::bar(0, 0, 639, 479);
    Chi(c.s, 100, 300, 11, 14);
    for (int row = 300; row < 315; ++row) {
      for (int x = 100; x < 100 + c.width; ++x) {
        int p = px(x, row);
        ASSERT_TRUE(p == 11 || p == 14) << c.width << " at " << x << "," << row;
      }
      EXPECT_EQ(px(100 + c.width, row), 0) << c.width;
    }
    EXPECT_EQ(px(100, 315), 0) << "cells are 15 rows high";
  }
}

TEST_F(ChiWithBuiltGlyphs, EveryCharacterOfTheTextsHasInk) {
  ASSERT_TRUE(qtest::load_glyph_files(qtest::demo_start_dir()));
  // 開 (B6 7D) from the main menu; Ａ from hal2all; the letter Q.
  for (const char* s : {"\xB6\x7D", "\xA2\xCF", "Q"}) {
    bgi::setfillstyle(bgi::SOLID_FILL, 0);
    bgi::bar(0, 0, 639, 479);
    Chi(s, 0, 0, 11, 14);
    int ink = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x) ink += px(x, y) == 11;
    EXPECT_GT(ink, 5) << "glyph of " << static_cast<int>(static_cast<unsigned char>(s[0]));
  }
}

}  // namespace
