// SPDX-License-Identifier: GPL-2.0-or-later
// Source media never change: a path typed onto a folder floppy or the start directory,
// headless, as a user types it; the floppy a user has made writable on purpose; and host
// names no DOS could hold, in every kind of folder the program reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/screenshot.h"
#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/screen_text.h"
#include "texts/flow_installation.h"
#include "texts/install_error.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

// Menu, source A:, target C:, then the path field emptied and `path` typed.
std::string type_path(const std::string& path) {
  return "key Enter\nkey Enter\nkey Enter\nkey Backspace x4\ntype " + path + "\nkey Enter\n";
}

class SourceMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_glyph_files(demo_start_dir()));
    fs::create_directories(dir / "hd");
    fs::create_directories(dir / "game");
    write_file(dir / "game" / "QEL1.EXE", pattern_bytes(3000, 1));
    write_file(dir / "game" / "DATA.BIN", pattern_bytes(5000, 2));
    auto r = run_command(std::string(QDISKSET_EXE) + " build " + qtest::quoted(dir / "game") + " " +
                         qtest::quoted(dir / "set"));
    ASSERT_EQ(r.status, 0) << r.output;
    fs::copy(demo_start_dir(), dir / "start", fs::copy_options::recursive);
  }
  // Every path below a folder and the sha256 of every file in it.
  std::string fingerprint(const fs::path& p) {
    auto r = run_command("cd " + qtest::quoted(p) +
                         " && find . | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort "
                         "-z | xargs -0 sha256sum");
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
  CommandResult run(const std::string& script, const std::string& extra = "") {
    write_file(dir / "script.txt", script);
    std::string floppies = "A=" + (dir / "set" / "disk1").string() + "," +
                           (dir / "set" / "disk2").string() + "," +
                           (dir / "set" / "disk3").string();
    return run_command("cd " + qtest::quoted(dir.path()) + " && " + qtest::quoted(QUORVEX_EXE) +
                       " --headless --start " + qtest::quoted(dir / "start") + " --floppy " +
                       qtest::quoted(floppies) + " --hd " +
                       qtest::quoted("C=" + (dir / "hd").string()) + extra +
                       " --script script.txt");
  }
  // The program was left waiting for a key when the script ran out.
  static bool waits(const CommandResult& r) {
    return r.output.find("the run script ran out while the program waits for a key") !=
           std::string::npos;
  }
  host::IndexedImage snap(const char* name) {
    return host::read_indexed_png((dir / name).string());
  }

  ScratchDir dir{"media"};
};

TEST_F(SourceMedia, APathOnAFolderFloppyMeetsItsWriteProtection) {
  std::string before = fingerprint(dir / "set");
  // Y tries again (still protected); N ends the program.
  auto r = run(type_path("A:\\X") + "snap protected.png\nkey y\nsnap again.png\nkey n\n");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_TRUE(image_shows_text(snap("protected.png"), ErrorTitle, 240, 196, 11, 14));
  EXPECT_TRUE(image_shows_text(snap("again.png"), ErrorTitle, 240, 196, 11, 14));
  EXPECT_EQ(fingerprint(dir / "set"), before);
}

TEST_F(SourceMedia, APathOnTheStartDirectoryCannotBeMade) {
  std::string before = fingerprint(dir / "start");
  auto r = run(type_path("Z:\\X") + "snap failed.png\nkey Enter\n");
  EXPECT_TRUE(waits(r)) << r.output;  // back at the path
  EXPECT_TRUE(image_shows_text(snap("failed.png"), PathFailed, 252, 244, 11, 14));
  EXPECT_EQ(fingerprint(dir / "start"), before);
}

TEST_F(SourceMedia, AFloppyMadeWritableTakesTheFolder) {
  auto r = run(type_path("A:\\X"), " --writable-floppy A");
  EXPECT_TRUE(waits(r)) << r.output;  // at the first disk's prompt
  EXPECT_TRUE(fs::is_directory(dir / "set" / "disk1" / "X"));
  EXPECT_FALSE(fs::exists(dir / "set" / "disk2" / "X"));
  r = run("", " --writable-floppy C");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("--writable-floppy C: the drive must be A or B"), std::string::npos)
      << r.output;
}

// The target folder holds DATA.BIN and data.bin: emptying it for the copy stops at the
// disk-error dialogue, one line names both host files, and neither file changes.
TEST_F(SourceMedia, CaseTwinsInTheTargetFolderAreShownToTheUser) {
  fs::create_directories(dir / "hd" / "QEL");
  write_file(dir / "hd" / "QEL" / "DATA.BIN", std::string("upper"));
  write_file(dir / "hd" / "QEL" / "data.bin", std::string("lower"));
  std::string before = fingerprint(dir / "hd");
  auto r = run(type_path("\\QEL") + "key y\nsnap twins.png\nkey n\n");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_TRUE(image_shows_text(snap("twins.png"), ErrorTitle, 240, 196, 11, 14));
  EXPECT_EQ(fingerprint(dir / "hd"), before);
  std::string upper = (fs::canonical(dir / "hd") / "QEL" / "DATA.BIN").string();
  std::string lower = (fs::canonical(dir / "hd") / "QEL" / "data.bin").string();
  int naming_both = 0;
  for (const std::string& line : lines_of(r.output))
    naming_both += line.find(upper) != std::string::npos && line.find(lower) != std::string::npos;
  EXPECT_EQ(naming_both, 1) << r.output;
}

// A host name with no Big5 form is not shown, like a long name: it never turns its folder
// into a disk error, wherever it lies, and qdiskset sees the floppy folder the same way.
TEST_F(SourceMedia, HostNamesWithoutABig5FormAreNotShownInAnyFolder) {
  // café.txt, straße, an emoji, simplified 说明.txt, and bytes that are not UTF-8.
  const char* names[] = {"caf\xC3\xA9.txt",
                         "stra\xC3\x9F"
                         "e",
                         "\xF0\x9F\x98\x80.txt", "\xE8\xAF\xB4\xE6\x98\x8E.txt", "\xFF\xFE.txt"};
  const char* places[] = {"hd", "hd/QEL", "set/disk1", "start"};
  for (const char* place : places) {
    for (const char* name : names) {
      SCOPED_TRACE(std::string(place) + "/" + name);
      fs::remove_all(dir / "hd");
      fs::create_directories(dir / "hd" / "QEL");
      write_file(dir / place / name, std::string("not for DOS"));
      // The existing QEL is emptied (y), then the three disks are copied.
      auto r = run(type_path("\\QEL") +
                   "key y\nkey Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\n");
      EXPECT_TRUE(waits(r)) << r.output;  // at the completion message
      EXPECT_EQ(read_file(dir / "hd" / "QEL" / "QEL1.EXE"), pattern_bytes(3000, 1));
      EXPECT_EQ(read_file(dir / "hd" / "QEL" / "DATA.BIN"), pattern_bytes(5000, 2));
      if (std::string(place) == "set/disk1") {
        auto v = run_command(std::string(QDISKSET_EXE) + " verify " + qtest::quoted(dir / "set"));
        EXPECT_EQ(v.status, 0) << v.output;
      }
      fs::remove(dir / place / name);
    }
  }
}

}  // namespace
