// SPDX-License-Identifier: GPL-2.0-or-later
// A first run that never dead-ends on its media: each medium the installation will miss is
// one English line at start, and the disks of a set are found from a set folder or from the
// first disk's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

// Installs into C:\QEL from the three disks, then quits.
constexpr const char* kInstall =
    "key Enter\nkey Enter\nkey Enter\nkey Enter\n"
    "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\nkey Enter\n"
    "key Down x2\nkey Enter\n";

class StartMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "hd");
    write_file(dir / "game" / "QEL1.EXE", pattern_bytes(3000, 1));
    write_file(dir / "game" / "DATA.BIN", pattern_bytes(900000, 2));
    write_file(dir / "game" / "MORE.BIN", pattern_bytes(900000, 3));
    auto r = run_command(std::string(QDISKSET_EXE) + " build " + quoted(dir / "game") + " " +
                         quoted(dir / "set"));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  ProgramRun run(std::vector<std::string> media, const std::string& script) {
    write_file(dir / "script.txt", script);
    std::vector<std::string> args = {
        "--headless", "--start", demo_start_dir(), "--script", "script.txt", "--launcher", "true"};
    args.insert(args.end(), media.begin(), media.end());
    return run_quorvex(args, dir.path().string(), true);
  }
  void expect_installed() {
    for (const char* f : {"QEL1.EXE", "DATA.BIN", "MORE.BIN"})
      EXPECT_EQ(read_file(dir / "hd" / "QEL" / f), read_file(dir / "game" / f)) << f;
  }
  ScratchDir dir{"startmedia"};
};

TEST_F(StartMedia, EachMissingOrUnfitMediumIsOneLineNamingTheOptionAndTheProgramRuns) {
  write_file(dir / "notes.txt", std::string("not a disk\n"));
  std::string hd = "C=" + (dir / "hd").string();
  std::string disk1 = "A=" + (dir / "set" / "disk1").string();
  const std::string no_floppy =
      "quorvex-setup: drive A: is empty: give the install disks with --floppy A=disk1.img "
      "(disk2.img and disk3.img beside it are found by name), or drop a disk image onto the "
      "window";
  const std::string no_hd =
      "quorvex-setup: no hard disk to install to: give one with --hd C=DIR (a host folder)";
  // The setup then says 硬碟容量都不夠, and the run ends with what to give.
  const std::string no_room =
      "quorvex-setup: the setup found no hard disk with room to install to (硬碟容量都不夠): "
      "give one with --hd C=DIR, with 7 MB free or more";
  struct Case {
    const char* what;
    std::vector<std::string> media;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing", {}, {no_floppy, no_hd, no_room}},
      {"no floppy", {"--hd", hd}, {no_floppy}},
      {"no hard disk", {"--floppy", disk1}, {no_hd, no_room}},
      {"a text file",
       {"--floppy", "A=notes.txt", "--hd", hd},
       {"quorvex-setup: --floppy A: notes.txt is no disk image (no FAT boot sector): give the "
        "install disks' images or folders, --floppy A=disk1.img"}},
      {"a folder of something else",
       {"--floppy", "A=game", "--hd", hd},
       {"quorvex-setup: --floppy A: game is a folder without the disk catalogue (DISKn.INF) of "
        "an install disk: give the install disks' images or folders, --floppy A=disk1.img"}},
      {"the disks", {"--floppy", disk1, "--hd", hd}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = run(c.media, "key Enter\nkey Enter\n");  // the source picker takes A:
    EXPECT_EQ(r.status, 4) << r.err;
    auto lines = lines_of(r.err);
    auto ran_out = std::find(lines.begin(), lines.end(),
                             "quorvex-setup: script.txt: the run script ran out while the "
                             "program waits for a key");
    ASSERT_NE(ran_out, lines.end()) << r.err;
    lines.erase(ran_out);
    EXPECT_EQ(lines, c.lines);
  }
}

// "insert A: 2" finds disk 2 when only disk 1 was named: by its name beside it, or as the
// second disk of the set folder.
TEST_F(StartMedia, TheDisksOfASetAreFoundFromTheFirstDiskOrTheSetFolder) {
  fs::create_directories(dir / "mine");
  for (int n = 1; n <= 3; ++n)
    fs::rename(dir / "set" / ("disk" + std::to_string(n)),
               dir / "mine" / ("game-disk" + std::to_string(n)));
  std::string hd = "C=" + (dir / "hd").string();
  auto stack = run({"--floppy", "A=mine/game-disk1", "--hd", hd}, kInstall);
  EXPECT_EQ(stack.status, 0) << stack.err;
  expect_installed();

  fs::rename(dir / "mine", dir / "set2");
  for (int n = 1; n <= 3; ++n)
    fs::rename(dir / "set2" / ("game-disk" + std::to_string(n)),
               dir / "set2" / ("disk" + std::to_string(n)));
  fs::remove_all(dir / "hd" / "QEL");
  auto set = run({"--floppy", "A=set2", "--hd", hd}, kInstall);
  EXPECT_EQ(set.status, 0) << set.err;
  expect_installed();
}

}  // namespace
