// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own files found from where its executable is, installed or built.
#include "host/data/data_dirs.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(DataDirs, InstalledPrefixWinsOverABuildTreeAndCanMove) {
  qtest::TempDir dir;
  dir.mkdir("moved/prefix/share/quorvex-setup/start");
  dir.mkdir("moved/prefix/demo/start");  // a build tree's layout in the same place loses
  auto d = host::data_dirs_for(dir.file("moved/prefix/bin/quorvex-setup"));
  EXPECT_EQ(d.start, dir.file("moved/prefix/share/quorvex-setup/start"));
  EXPECT_EQ(d.floppies, dir.file("moved/prefix/share/quorvex-setup/demo/floppies"));
}

TEST(DataDirs, BuildTreeAndNeither) {
  qtest::TempDir dir;
  dir.mkdir("build/demo/start");
  auto built = host::data_dirs_for(dir.file("build/src/quorvex-setup"));
  EXPECT_EQ(built.start, dir.file("build/demo/start"));
  EXPECT_EQ(built.floppies, dir.file("build/demo/floppies"));
  auto none = host::data_dirs_for(dir.file("elsewhere/bin/quorvex-setup"));
  EXPECT_EQ(none.start, "");
  EXPECT_EQ(none.floppies, "");
}

TEST(DataDirs, GlyphFilesAreFoundRegardlessOfCase) {
  qtest::TempDir dir;
  EXPECT_TRUE(host::holds_no_glyph_file(dir.str()));
  EXPECT_EQ(host::missing_glyph_file(dir.str()), "asc.1");
  dir.write("ASC.1", "x");
  dir.write("Spc.1", "x");
  dir.mkdir("std.1");  // a folder is not the file
  EXPECT_FALSE(host::holds_no_glyph_file(dir.str()));
  EXPECT_EQ(host::missing_glyph_file(dir.str()), "std.1");
  dir.write("STD.1", "x");
  dir.write("word", "x");
  EXPECT_EQ(host::missing_glyph_file(dir.str()), "");
}

}  // namespace
