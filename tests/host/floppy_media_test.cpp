// SPDX-License-Identifier: GPL-2.0-or-later
// The disks one --floppy source stands for: a set folder's, or a first disk's stack by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/floppy_media.h"
#include "support/disk_sets.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// One host path goes into disks_of and an ordered list of disk paths comes out. The tests lay out
// files and folders in a temporary directory and compare the whole list, so order and left-out
// names count as much as the names found. A path that is neither a set nor the start of a run
// comes back as a list of just itself. The last test also runs the qdiskset program named by
// QDISKSET_EXE and expects it to agree on what a set is.
TEST(FloppyMedia, AFirstDiskFindsTheDisksNumberedAfterItBesideIt) {
  qtest::TempDir d;
  for (const char* f : {"game-disk1.img", "game-disk2.img", "game-disk3.img", "game-disk5.img",
                        "v2-d01.ima", "v2-d02.ima", "v2-d03.ima", "v2-d02.img", "x1.img", "x2.ima",
                        "disk2.img", "disk3.img", "Disk1.img"})
    d.write(f, "");
  for (const char* f : {"f/part1/A", "f/part2/A", "f/part3", "mix/disk1/A"}) d.write(f, "");
  // A run keeps to one kind: disk 1 is a folder here and disk 2 a file, so the run ends after disk
  // 1.
  d.write("mix/disk2", "a file, not a folder");
  struct Case {
    // For v2-d01.ima the 01 is counted up and the 2 of v2 stays; the next names keep the two
    // digits, 02 and 03.
    const char* given;
    std::vector<const char*> disks;
  } cases[] = {
      {"game-disk1.img", {"game-disk1.img", "game-disk2.img", "game-disk3.img"}},  // 4 missing
      {"v2-d01.ima", {"v2-d01.ima", "v2-d02.ima", "v2-d03.ima"}},  // the last number counts
      {"x1.img", {"x1.img"}},                                      // the same extension only
      {"disk2.img", {"disk2.img"}},                                // only a first disk looks
      {"Disk1.img", {"Disk1.img"}},                                // names are matched exactly
      {"f/part1", {"f/part1", "f/part2"}},                         // folders: part3 is a file
      {"mix/disk1", {"mix/disk1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> want;
    for (const char* w : c.disks) want.push_back(d.file(w));
    EXPECT_EQ(host::disks_of(d.file(c.given)), want) << c.given;
  }
}

TEST(FloppyMedia, ASetFolderIsItsDisksInOrderButADiskFolderIsItself) {
  qtest::TempDir d;
  for (const char* f :
       {"folders/disk1/DISK0.INF", "folders/disk2/DISK1.INF", "folders/disk3/DISK2.INF",
        "images/disk1.img", "images/disk2.img", "images/disk3.img", "images/notes.txt",
        "spaced/Disk 1/DISK0.INF", "spaced/Disk 2/DISK1.INF"})
    d.write(f, "");
  auto in = [&](const char* set, std::vector<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(d.file(std::string(set) + "/" + n));
    return out;
  };
  EXPECT_EQ(host::disks_of(d.file("folders")), in("folders", {"disk1", "disk2", "disk3"}));
  // The stray notes.txt neither joins the list nor stops the folder from being a set.
  EXPECT_EQ(host::disks_of(d.file("images")),
            in("images", {"disk1.img", "disk2.img", "disk3.img"}));
  EXPECT_EQ(host::disks_of(d.file("spaced")), in("spaced", {"Disk 1", "Disk 2"}));
  // A disk inside a set stands for itself alone: disk1 and disk3 beside it are not drawn in.
  EXPECT_EQ(host::disks_of(d.file("folders/disk2")),
            std::vector<std::string>{d.file("folders/disk2")});
}

// The program and qdiskset take the same names as a set folder's disks: one table through
// both, qdiskset's own sets renamed.
TEST(FloppyMedia, TheProgramAndQdisksetTakeTheSameNamesAsASetsDisks) {
  qtest::TempDir d;
  d.write("game/QEL1.EXE", "game");
  d.write("game/README.TXT", "text");
  // The blank after --images parts it from the quoted path. An empty kind builds the set of
  // folders, and *kind below tells the two apart.
  for (const char* kind : {"", "--images "}) {
    auto r = qtest::run_command(std::string(QDISKSET_EXE) + " build " + kind +
                                qtest::quoted(d.file("game")) + " " +
                                qtest::quoted(d.file(*kind ? "images" : "folders")));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  struct Case {
    // With disk 1 the pattern disk0%d.img gives disk01.img, which is accepted, but disk00%d.img
    // gives disk001.img, which is not. One separator may stand before the number, while the two in
    // disk__1 are refused.
    const char* pattern;  // %d: the disk's number
    bool images;
    bool is_set;
  } cases[] = {
      {"disk%d", false, true},     {"DISK_%d.IMG", true, true},   {"disk-%d.ima", true, true},
      {"disk_%d", false, true},    {"disk0%d.img", true, true},   {"Disk 0%d", false, true},
      {"Disk %d.Img", true, true}, {"disk00%d.img", true, false}, {"disk%d.txt", true, false},
      {"floppy%d", false, false},  {"disk__%d", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The pattern itself names the folder, so each row has a set of its own and no disks of
    // another row get in.
    fs::path set = d.path() / "sets" / c.pattern;
    fs::create_directories(set);
    std::vector<std::string> disks;
    for (int n = 1; n <= 3; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, c.pattern, n);
      fs::path from = d.path() / (c.images ? "images" : "folders") /
                      ("disk" + std::to_string(n) + (c.images ? ".img" : ""));
      // The recursive option is needed for disks that are folders, to bring their contents along;
      // for an image it copies the one file.
      fs::copy(from, set / name, fs::copy_options::recursive);
      disks.push_back((set / name).string());
    }
    auto program = host::disks_of(set.string());
    auto qdiskset = qtest::run_command(std::string(QDISKSET_EXE) + " verify " + qtest::quoted(set));
    if (c.is_set) {
      EXPECT_EQ(program, disks);
      EXPECT_EQ(qdiskset.status, 0) << qdiskset.output;
    } else {
      // When the names are refused, the program takes the whole folder as one disk, whereas
      // qdiskset reports failure.
      EXPECT_EQ(program, std::vector<std::string>{set.string()});
      EXPECT_NE(qdiskset.status, 0) << qdiskset.output;
    }
  }
}

}  // namespace
