// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program on the demo start directory, headless: start-up to the main menu, the
// refusal of game setup, and quitting at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/screenshot.h"
#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Three pictures follow one run: the script's two snaps catch the menu and the refusal, and
// --screenshot gives the picture left after quitting. Comparing the same pixels in the first and
// last shows what closing the menu restores.
TEST(StartUp, HeadlessRunThatQuitsAtOnce) {
  qtest::TempDir dir;
  dir.write("quit.txt",
            "snap menu.png\nkey Down\nkey Enter\nsnap refused.png\nkey Esc\n"
            "key Down x2\nkey Enter\n");
  auto run = qtest::run_quorvex({"--headless", "--start", qtest::demo_start_dir(), "--script",
                                 "quit.txt", "--screenshot", "end.png"},
                                dir.str());
  // No --floppy or --hd is given, so stderr may carry the notes on missing media; it is printed on
  // failure but not compared.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");

  auto menu = host::read_indexed_png(dir.file("menu.png"));
  // Stops here if the picture could not be read, before any pixel is looked up.
  ASSERT_EQ(menu.error, "");
  EXPECT_EQ(menu.at(300, 300), 14) << "the menu's face";
  EXPECT_EQ(menu.at(154, 114), 12);
  EXPECT_EQ(menu.at(485, 113), 13);
  // The box is 64 by 15, 960 pixels in all. The item's text covers part of it, so more than 400 in
  // colour 11 is enough to show the highlight.
  int lit = 0;
  for (int y = 200; y < 215; ++y)
    for (int x = 270; x < 334; ++x) lit += menu.at(x, y) == 11;
  EXPECT_GT(lit, 400) << "item 0 is highlighted: background 11";
  ASSERT_EQ(menu.palette.size(), 16u);
  // Only red and green are compared: two colours that differ in blue alone would fail here.
  EXPECT_FALSE(menu.palette[11].r == menu.palette[14].r && menu.palette[11].g == menu.palette[14].g)
      << "the title's palette gives ink and face different colours";

  auto refused = host::read_indexed_png(dir.file("refused.png"));
  ASSERT_EQ(refused.error, "");
  EXPECT_EQ(refused.at(220, 220), 12) << "the refusal panel";

  auto end = host::read_indexed_png(dir.file("end.png"));
  ASSERT_EQ(end.error, "");
  EXPECT_EQ(end.at(485, 113), 13) << "the rim pixel outside the saved area stays";
  EXPECT_NE(end.at(300, 300), 14) << "the title picture is back under the menu";
}

TEST(StartUp, MissingGlyphFileIsNamedWithItsFolderBeforeAnythingIsWritten) {
  qtest::TempDir dir;
  // Everything the start directory needs except std.1, so the message can name just that file.
  for (const char* f : {"asc.1", "spc.1", "word", "game.pcx"})
    std::filesystem::copy_file(qtest::demo_start_dir() + "/" + f, dir.path() / f);
  struct Case {
    std::vector<std::string> start;
    std::string says;
  } cases[] = {
      {{"--start", dir.str()},
       dir.file("std.1") + ": no such glyph file in the folder --start names"},
      // Some of the files here: the folder is meant, not the installed files.
      {{},
       dir.file("std.1") + ": no such glyph file in the current folder; give the folder "
                           "of the start files with --start DIR"},
  };
  for (const auto& c : cases) {
    // Both outputs are asked for, so their absence below shows that the program stopped before
    // creating them.
    std::vector<std::string> args{"--headless", "--screenshot", "end.png", "--audio-out", "a.wav"};
    args.insert(args.end(), c.start.begin(), c.start.end());
    auto run = qtest::run_quorvex(args, dir.str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // The whole of stderr must be this line. No media are given either, so the glyph check has to
    // end the program before any note about them.
    EXPECT_EQ(run.err, "quorvex-setup: " + c.says + "\n");
    EXPECT_FALSE(dir.exists("end.png"));
    EXPECT_FALSE(dir.exists("a.wav"));
  }
}

TEST(StartUp, UnusableGlyphFileKeepsTheProgramsMessageAndLeavesNoOutputs) {
  qtest::TempDir dir;
  for (const char* f : {"spc.1", "std.1", "word", "game.pcx"})
    std::filesystem::copy_file(qtest::demo_start_dir() + "/" + f, dir.path() / f);
  // The file exists but holds nothing, so this run gets past the missing-file check and fails on
  // loading instead.
  dir.write("asc.1", "");
  std::vector<std::string> args = {"--headless", "--start",     dir.str(), "--screenshot",
                                   "end.png",    "--audio-out", "a.wav"};
  for (const auto& a : qtest::demo_media(dir.str())) args.push_back(a);
  auto run = qtest::run_quorvex(args, dir.str());
  EXPECT_EQ(run.status, 2);
  // The loader's complaint goes to stdout and the advice to stderr, so each stream is compared on
  // its own.
  EXPECT_EQ(run.out, "asc.1: empty file\n");
  EXPECT_EQ(run.err, "quorvex-setup: the glyph files in " + dir.str() +
                         " cannot be used (the line above says which); give the folder of the "
                         "start files with --start DIR\n");
  EXPECT_FALSE(dir.exists("end.png"));
  EXPECT_FALSE(dir.exists("a.wav"));
}

// Unlike a folder holding some of the start files, which is an error, one holding none falls back
// to the installed set and the run succeeds.
TEST(StartUp, WithoutStartFilesHereTheInstalledOnesAreUsedAndNamed) {
  qtest::TempDir dir;
  dir.write("quit.txt", "key Down x2\nkey Enter\n");
  std::vector<std::string> args = {"--headless", "--script", "quit.txt"};
  // With media supplied, no note about an empty drive or a missing hard disk joins the one line
  // expected on stderr.
  for (const auto& a : qtest::demo_media(dir.str())) args.push_back(a);
  auto run = qtest::run_quorvex(args, dir.str());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "quorvex-setup: no glyph files in the current folder: starting from the installed "
            "start files in " +
                qtest::demo_start_dir() + "\n");
}

}  // namespace
