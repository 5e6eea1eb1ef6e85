// The whole program on the demo start directory, headless: start-up to the main menu, the
// refusal of game setup, and quitting at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/screenshot.h"
#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(StartUp, HeadlessRunThatQuitsAtOnce) {
  qtest::TempDir dir;
  dir.write("quit.txt",
            "snap menu.png\nkey Down\nkey Enter\nsnap refused.png\nkey Esc\n"
            "key Down x2\nkey Enter\n");
  auto run = qtest::run_quorvex({"--headless", "--start", qtest::demo_start_dir(), "--script",
                                 "quit.txt", "--screenshot", "end.png"},
                                dir.str());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");

  auto menu = pc::read_indexed_png(dir.file("menu.png"));
  ASSERT_EQ(menu.error, "");
  EXPECT_EQ(menu.at(300, 300), 14) << "the menu's face";
  EXPECT_EQ(menu.at(154, 114), 12);
  EXPECT_EQ(menu.at(485, 113), 13);
  int lit = 0;
  for (int y = 200; y < 215; ++y)
    for (int x = 270; x < 334; ++x) lit += menu.at(x, y) == 11;
  EXPECT_GT(lit, 400) << "item 0 is highlighted: background 11";
  ASSERT_EQ(menu.palette.size(), 16u);
  EXPECT_FALSE(menu.palette[11].r == menu.palette[14].r && menu.palette[11].g == menu.palette[14].g)
      << "the title's palette gives ink and face different colours";

  auto refused = pc::read_indexed_png(dir.file("refused.png"));
  ASSERT_EQ(refused.error, "");
  EXPECT_EQ(refused.at(220, 220), 12) << "the refusal panel";

  auto end = pc::read_indexed_png(dir.file("end.png"));
  ASSERT_EQ(end.error, "");
  EXPECT_EQ(end.at(485, 113), 13) << "the rim pixel outside the saved area stays";
  EXPECT_NE(end.at(300, 300), 14) << "the title picture is back under the menu";
}

TEST(StartUp, MissingGlyphFilesEndWithStatus2AndTheirMessage) {
  qtest::TempDir dir;
  std::filesystem::copy_file(qtest::demo_start_dir() + "/game.pcx", dir.path() / "game.pcx");
  auto run = qtest::run_quorvex({"--headless", "--start", dir.str()}, dir.str());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            "This Directory is not exist asc.1\nasc.1: cannot be opened in the start "
            "directory\n");
}

}  // namespace
