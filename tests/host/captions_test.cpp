// SPDX-License-Identifier: GPL-2.0-or-later
// The window's captions: the screen guide's English for what each screen shows, the
// highlighted item marked, from the table the build makes of the guide.
#include "host/window/captions.h"

#include <gtest/gtest.h>

#include "support/shown_text.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/main_flow.h"
#include "pc/alloc.h"
#include "pc/drives.h"
#include "sound/button_menu.h"
#include "sound/music_test.h"
#include "sound/settings.h"
#include "support/glyphs.h"
#include "support/key_host.h"
#include "support/machine_test.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"
#include "texts/sound_sound_setup.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using qtest::shown_at;

// The four y values, 220, 250, 280 and 310, become the four expected lines, so texts are grouped
// by row. In the second row the full-width letter comes out as a plain C and the padding after the
// colon shrinks to one space. The true on the third row's text is what puts "> " before Quit.
TEST(Captions, ALineOfTextsTakesTheirJoinedMeaningElseEachItsOwnOrItsLetters) {
  // 請放入第 + 2 + 片磁碟片 (a disk prompt drawn in three pieces); Ｃ + ":  " + 45 + Mb;
  // 結束 highlighted; 測試音效中 with its stars, which mean nothing of their own.
  EXPECT_EQ(
      host::caption_lines(
          {shown_at(240, 220, "\xBD\xD0\xA9\xF1\xA4\x4A\xB2\xC4"), shown_at(305, 220, "2"),
           shown_at(320, 220, "\xA4\xF9\xBA\xCF\xBA\xD0\xA4\xF9"), shown_at(250, 250, "\xA2\xD1"),
           shown_at(266, 250, ":  "), shown_at(290, 250, "45"), shown_at(306, 250, "Mb"),
           shown_at(250, 280, "\xB5\xB2\xA7\xF4", true),
           shown_at(200, 310, "\xB4\xFA\xB8\xD5\xAD\xB5\xAE\xC4\xA4\xA4"),
           shown_at(300, 310, "\xA1\xB8\xA1\xB8")}),
      (Lines{"Please put in disk 2", "C : 45 Mb", "> Quit",
             "Testing the sound (the five stars beside it light up in turn)"}));
  // No texts give no lines at all, not one blank line.
  EXPECT_TRUE(host::caption_lines({}).empty());
}

// The bytes are Big5, where A1 40 is the full-width space. Its second byte is also ASCII '@', so
// blanks have to be skipped by whole characters, not by single bytes. Half of a known phrase gives
// null: a meaning belongs to the whole text.
TEST(Captions, MeaningsIgnoreBlanksAndTheFullWidthSpace) {
  ASSERT_NE(host::screen_meaning("\xB5\xB2 \xA7\xF4"), nullptr);
  EXPECT_STREQ(host::screen_meaning("\xA1\x40\xB5\xB2\xA7\xF4 "), "Quit");
  EXPECT_EQ(host::screen_meaning("\xB5\xB2"), nullptr);
}

// The installer's screens, run in process on the demo machine: each wait for a key is one
// screen.
class InstallerCaptions : public qtest::MachineTest {
 protected:
  // Gives one caption list for each wait for a key. The first wait comes before any key is used,
  // so n keys that each lead to another wait give n + 1 lists. Call it once per test: copy_file
  // throws when the glyph files are already in the start folder.
  std::vector<Lines> run(const std::string& keys, bool existing_folder) {
    for (const char* f : {"asc.1", "spc.1", "std.1", "word", "game.pcx", "game1.pcx"})
      fs::copy_file(qtest::demo_start_dir() + "/" + f, start.path() / f);
    // The folder has to be there before the program runs, since finding it is what brings up the
    // overwrite question.
    if (existing_folder) fs::create_directories(hd.path() / "QEL");
    pc::MachineOptions o;
    o.start_dir = start.str();
    std::string f = std::string(QUORVEX_BINARY_DIR) + "/demo/floppies/";
    o.floppies = {"A=" + f + "disk1.img," + f + "disk2.img," + f + "disk3.img"};
    // The fixed free space makes the target list read "C: 100Mb" whatever room the real disk has.
    o.hard_disks = {"C=" + hd.str() + ",free=100M"};
    EXPECT_EQ(pc::configure_drives(o), "");
    qtest::KeyHost host(keys);
    pc::set_host(&host);
    // Switched on before main so that the first menu's texts are kept too.
    pc::keep_screen_texts(true);
    try {
      program::main();
    } catch (const pc::ProgramExit&) {
    }
    // The host is a local object, so the global pointer to it is cleared before this function
    // returns. Its recorded texts are still read below.
    pc::set_host(nullptr);
    pc::keep_screen_texts(false);
    pc::release_far_memory();  // the blocks of the dialogue the run ended in
    std::vector<Lines> out;
    for (const auto& texts : host.texts()) out.push_back(host::caption_lines(texts));
    return out;
  }
  qtest::TempDir start, hd;
};

// screens[0] is the menu before any key, and screens[i] is what key i led to: Down and Up give 1
// and 2, then the five Enters give source, target, path, disk 1 and disk 2.
TEST_F(InstallerCaptions, EachScreenShowsTheGuidesEnglishWithTheHighlightMarked) {
  auto screens = run("Down Up Enter Enter Enter Enter Enter", false);
  // An assertion that stops the test, because the lines below index up to screens[7].
  ASSERT_EQ(screens.size(), 8u);
  const Lines menu{"Quorvex game installer, version 1.0", "> Start the installation",
                   "Game setup (the sound card)", "Quit"};
  EXPECT_EQ(screens[0], menu);
  EXPECT_EQ(screens[1],
            (Lines{menu[0], "Start the installation", "> Game setup (the sound card)", "Quit"}))
      << "Down moved the highlight";
  EXPECT_EQ(screens[2], menu);
  auto has = [](const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(screens[3], "Enter the source drive (the floppy drive the disks go into)"));
  EXPECT_TRUE(has(screens[3], "drive A:")) << "a list of one has no highlight to tell";
  EXPECT_TRUE(has(screens[4], "Enter the destination drive (the hard disk to install to)"));
  EXPECT_TRUE(has(screens[4], "C: 100Mb"));
  EXPECT_TRUE(has(screens[5], "Enter the path (the folder to install into, \\QEL at first)"));
  EXPECT_TRUE(has(screens[5], "\\QEL"));
  EXPECT_TRUE(has(screens[6], "Source drive: (the choice, shown from then on)  A"));
  EXPECT_TRUE(has(screens[6], "Please put in disk 1 (comes with a double beep)"));
  EXPECT_TRUE(has(screens[7], "Please put in disk 2"));
}

// The fourth Enter accepts the path \QEL, which exists here, so screens[4] is the question where
// the other test gets the prompt for disk 1.
TEST_F(InstallerCaptions, TheOverwriteQuestion) {
  auto screens = run("Enter Enter Enter Enter", true);
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_TRUE(std::find(screens[4].begin(), screens[4].end(),
                        "This path exists already; overwrite it?") != screens[4].end());
}

class SoundCaptions : public qtest::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    pc::keep_screen_texts(true);
  }
  // The switch is global, so it is turned off here, which also happens after a failed test, and
  // later tests do not inherit it.
  void TearDown() override {
    pc::keep_screen_texts(false);
    SoundTest::TearDown();
  }
};

TEST_F(SoundCaptions, TheCardMenuAndTheMusicTest) {
  keys("DE");
  MenuBar(210, 110, Menu1, 6, 1);
  ASSERT_EQ(host.texts.size(), 1u);
  EXPECT_EQ(host::caption_lines(host.texts[0]),
            (Lines{"Choose the kind of sound card (No sound card ends the choice at once)",
                   "> No sound card", "Sound Blaster 2.0", "Sound Blaster Pro",
                   "Sound Blaster Pro 2", "Sound Blaster 16"}));
}

TEST_F(SoundCaptions, TheMusicTestsMenuAndItsRunningPanel) {
  copy_demo_sound_files();
  WriteSet();
  keys("E");  // MUSIC 1
  // The q is due one second later on the machine's clock, which leaves the panel time to run and
  // be polled before the test tune is ended.
  host.add(pc::clock().now_ms() + 1000, "q");
  Lines running;
  // The running panel adds no entry to host.texts, so its captions are taken from the live texts
  // during a poll. Only the first non-empty result is kept, and later polls cannot replace it.
  host.on_poll = [&] {
    if (running.empty()) running = host::caption_lines(pc::shown_texts());
  };
  PlayTest();
  // The callback refers to the local variable running, and the host outlives this function, so it
  // is removed before that variable goes away.
  host.on_poll = nullptr;
  ASSERT_EQ(host.texts.size(), 1u);
  EXPECT_EQ(host::caption_lines(host.texts[0]),
            (Lines{"Please choose a test tune (MUSIC 1 to MUSIC 5)", "> MUSIC 1", "MUSIC 2",
                   "MUSIC 3", "MUSIC 4", "MUSIC 5"}));
  EXPECT_NE(std::find(running.begin(), running.end(),
                      "Testing the sound (the five stars beside it light up in turn)"),
            running.end())
      << ::testing::PrintToString(running);
}

}  // namespace
