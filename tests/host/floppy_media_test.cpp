// SPDX-License-Identifier: GPL-2.0-or-later
// The disks one --floppy source stands for: a set folder's, or a first disk's stack by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/floppy_media.h"
#include "support/temp_dir.h"

namespace {

TEST(FloppyMedia, AFirstDiskFindsTheDisksNumberedAfterItBesideIt) {
  qtest::TempDir d;
  // The set has a gap at game-disk4, a v2-d02 with a second extension, and a Disk1.img whose
  // lower-case neighbours start at disk2, so each stopping rule has files that would tempt a
  // looser search.
  for (const char* f : {"game-disk1.img", "game-disk2.img", "game-disk3.img", "game-disk5.img",
                        "v2-d01.ima", "v2-d02.ima", "v2-d03.ima", "v2-d02.img", "x1.img", "x2.ima",
                        "disk2.img", "disk3.img", "Disk1.img"})
    d.write(f, "");
  // Writing f/part1/A makes part1 a folder, while f/part3 is written as a plain file and so ends
  // the stack of folders.
  for (const char* f : {"f/part1/A", "f/part2/A", "f/part3", "mix/disk1/A"}) d.write(f, "");
  d.write("mix/disk2", "a file, not a folder");
  struct Case {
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
  // For v2-d01.ima the number counted up is the final 01, not the 2 in v2, and its leading zero is
  // kept: v2-d02.ima, then v2-d03.ima. Counting stops at the first missing number, so
  // game-disk5.img is not reached past the gap at 4.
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
  // Builds the expected paths under the set's folder in the order given; the comparison is of
  // whole vectors, so a wrong order fails too.
  auto in = [&](const char* set, std::vector<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(d.file(std::string(set) + "/" + n));
    return out;
  };
  EXPECT_EQ(host::disks_of(d.file("folders")), in("folders", {"disk1", "disk2", "disk3"}));
  // notes.txt lies in the same folder and must not turn up as a disk.
  EXPECT_EQ(host::disks_of(d.file("images")),
            in("images", {"disk1.img", "disk2.img", "disk3.img"}));
  EXPECT_EQ(host::disks_of(d.file("spaced")), in("spaced", {"Disk 1", "Disk 2"}));
  // This folder holds a disk's own files, so it stands for itself. Being number 2, it does not
  // bring in disk3 beside it either.
  EXPECT_EQ(host::disks_of(d.file("folders/disk2")),
            std::vector<std::string>{d.file("folders/disk2")});
}

}  // namespace
