// SPDX-License-Identifier: GPL-2.0-or-later
// Every input of the tools has a cap fitting its kind, checked before it is read: an endless
// device or a file past the cap ends the run with one line and status 2, in a process whose
// memory is bounded well below what reading it whole would take; a read error is one too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/disk_sets.h"
#include "support/memory_cap.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A file of that size that takes no room on the disk.
void sparse_file(const fs::path& p, std::uintmax_t size) {
  qtest::write_file(p, std::string());
  fs::resize_file(p, size);
}

TEST(ToolInputs, AnInputPastItsCapIsRefusedBeforeItIsRead) {
  qtest::TempDir dir;
  fs::create_directories(dir.path() / "set");
  sparse_file(dir.path() / "set" / "disk1.img", (512ull << 20) + 1);
  sparse_file(dir.path() / "set" / "disk2.img", 1474560);
  sparse_file(dir.path() / "set" / "disk3.img", 1474560);
  dir.write("game/A.DAT", "a");
  struct Case {
    std::string command, input;
  } cases[] = {
      {std::string(QDISKSET_EXE) + " verify " + dir.file("set"), dir.file("set/disk1.img")},
      {std::string(QDISKSET_EXE) + " build --layout /dev/zero " + dir.file("game") + " " +
           dir.file("out"),
       "/dev/zero"},
      {std::string(QPCX_EXE) + " decode /dev/zero " + dir.file("out.png"), "/dev/zero"},
      {std::string(QPCX_EXE) + " encode --palette-from /dev/zero " + dir.file("none.png") + " " +
           dir.file("out.pcx"),
       "/dev/zero"},
      {std::string(QGLYPH_EXE) + " --texts /dev/zero --out " + dir.file("glyphs"), "/dev/zero"},
  };
  for (const Case& c : cases) {
    // 256 MB of memory: far less than the image, and no end for /dev/zero. Standard
    // error alone: verify gives the set its line on standard output too.
    auto r = qtest::run_command(
        "(" + qtest::under_memory_cap("(" + c.command + ") 2>&1 >/dev/null") + ")");
    EXPECT_EQ(r.status, 2) << c.command << "\n" << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(c.input + ": larger than "), std::string::npos) << c.command << "\n"
                                                                            << r.output;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
  EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
  // What cannot be read is an error of its own, never an empty input.
  auto folder = qtest::run_command(std::string(QPCX_EXE) + " decode " + dir.file("game") + " " +
                                   dir.file("out.png"));
  EXPECT_EQ(folder.status, 2) << folder.output;
  EXPECT_NE(folder.output.find(dir.file("game") + ": read error"), std::string::npos)
      << folder.output;
}

}  // namespace
