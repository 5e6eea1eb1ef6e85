// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up and the main loop run in process on the demo start directory: the title, the
// menu, the refusal of game setup before an installation, and quitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flow/main_flow.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "screen/pictures.h"
#include "support/glyphs.h"
#include "support/key_host.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

using Screen = std::vector<std::uint8_t>;

class MainFlow : public qtest::MachineTest {
 protected:
  void SetUp() override {
    for (const char* f : {"asc.1", "spc.1", "std.1", "word", "game.pcx", "game1.pcx"})
      std::filesystem::copy_file(qtest::demo_start_dir() + "/" + f, start.path() / f,
                                 std::filesystem::copy_options::overwrite_existing);
    // The title picture as the loader alone draws it.
    fresh_machine();
    Showpcx1(0, 0, "game.pcx");
    title = screen();
    fresh_machine();
  }
  void fresh_machine() {
    MachineTest::SetUp();
    pc::MachineOptions o;
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  // Runs the program with the keys; its exit status (4 when it waits after the last key).
  int run(const std::string& keys) {
    host = std::make_unique<qtest::KeyHost>(keys);
    pc::set_host(host.get());
    try {
      return program::main();
    } catch (const pc::ProgramExit& e) {
      return e.status;
    }
  }
  static Screen screen() {
    Screen s(640 * 480);
    pc::vga().to_indexed(s.data());
    return s;
  }
  static int at(const Screen& s, int x, int y) { return s[static_cast<std::size_t>(y * 640 + x)]; }
  qtest::TempDir start;
  Screen title;
  std::unique_ptr<qtest::KeyHost> host;
};

TEST_F(MainFlow, StartUpShowsTheTitleAndTheMenu) {
  EXPECT_EQ(run(""), 4);
  ASSERT_EQ(host->screens().size(), 1u);
  const Screen& s = host->screens()[0];
  EXPECT_EQ(at(s, 10, 10), at(title, 10, 10));
  EXPECT_EQ(at(s, 600, 470), at(title, 600, 470));
  EXPECT_EQ(at(s, 300, 300), 14) << "the menu's face";
  EXPECT_EQ(at(s, 485, 113), 13);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::vga().palette_register(i), i + 1);
}

TEST_F(MainFlow, QuittingWithoutAnInstallationEndsWithStatus0) {
  EXPECT_EQ(run("Down Down Enter"), 0);
  EXPECT_EQ(ExecFlag, 0);
  EXPECT_FALSE(pc::vga().graphics_mode());
  Screen s = screen();
  s[113 * 640 + 485] = title[113 * 640 + 485];
  EXPECT_TRUE(s == title) << "the menu's area is restored, all but its rim pixel (485, 113)";
  EXPECT_EQ(at(screen(), 485, 113), 13);
}

TEST_F(MainFlow, GameSetupIsRefusedBeforeAnInstallation) {
  EXPECT_EQ(run("Down Enter Esc Down Down Enter"), 0);
  ASSERT_GE(host->screens().size(), 4u);
  const Screen& refusal = host->screens()[2];  // waiting for any key on the panel
  EXPECT_EQ(at(refusal, 220, 220), 12) << "the panel's rim";
  EXPECT_EQ(at(refusal, 411, 240), 13);
  int ink = 0;
  for (int y = 235; y < 250; ++y)
    for (int x = 250; x < 250 + 8 * 16; ++x) ink += at(refusal, x, y) == 11;
  EXPECT_GT(ink, 100) << "eight Big5 characters in ink 11";
  const Screen& again = host->screens()[3];  // the menu of the next pass, item 0 lit
  EXPECT_EQ(at(again, 300, 240), 14) << "the panel is gone";
  EXPECT_EQ(at(again, 220, 220), 14);
}

TEST_F(MainFlow, QuittingAfterAnInstallationStartsTheGame) {
  // One floppy holding all three catalogues, none with files: the copy asks for each disk
  // and completes. Without qel1.exe in the installation directory the hand-over fails and
  // main gives -1.
  qtest::TempDir floppy, hd;
  for (const char* cat : {"DISK0.INF", "DISK1.INF", "DISK2.INF"})
    floppy.write(cat, std::string(6, '\0'));
  pc::MachineOptions o;
  o.start_dir = start.str();
  o.floppies = {"A=" + floppy.str()};
  o.hard_disks = {"C=" + hd.str() + ",free=100M"};
  ASSERT_EQ(pc::configure_drives(o), "");
  EXPECT_EQ(run("Enter Enter Enter Enter Enter Enter Enter Enter Down Down Enter"), -1);
  EXPECT_TRUE(std::filesystem::is_directory(hd.path() / "QEL"));
  EXPECT_EQ(ExecFlag, 1);
  EXPECT_EQ(InstallFlag, 1);
}

}  // namespace
