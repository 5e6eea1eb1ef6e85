// SPDX-License-Identifier: GPL-2.0-or-later
// The demo machine's folder: laid out once, again only when its sources change, and C: is
// the user's throughout.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/demo/demo_machine.h"
#include "support/disk_sets.h"

namespace fs = std::filesystem;

namespace {

TEST(DemoLayout, IsKeptWhileItsSourcesStayAndRenewedWhenTheyChangeLeavingCAlone) {
  qtest::ScratchDir t("demo-layout");
  host::DataDirs from{(t / "src" / "start").string(), (t / "src" / "floppies").string()};
  fs::create_directories(from.start);
  fs::create_directories(from.floppies);
  for (const char* name : {"word", "asc.1"}) qtest::write_file(t / "src" / "start" / name, "g");
  for (const char* name : {"disk1.img", "disk2.img", "disk3.img"})
    qtest::write_file(t / "src" / "floppies" / name, std::string("old image"));
  fs::path root = t / "demo";
  host::DemoLayout layout;
  ASSERT_EQ(host::lay_out_demo(from, root.string(), layout), "");
  qtest::write_file(fs::path(layout.hard_disk) / "KEPT.TXT", std::string("user's"));

  ASSERT_EQ(host::lay_out_demo(from, root.string(), layout), "");
  EXPECT_TRUE(fs::exists(fs::path(layout.hard_disk) / "KEPT.TXT")) << "same sources: kept";

  // Another build of the same version, with other demo files, renews the floppies and start
  // files (a file it no longer has goes) and leaves C: as the user left it.
  host::DataDirs other{(t / "other" / "start").string(), (t / "other" / "floppies").string()};
  fs::create_directories(other.start);
  fs::create_directories(other.floppies);
  qtest::write_file(t / "other" / "start" / "word", "h");
  for (const char* name : {"disk1.img", "disk2.img", "disk3.img"})
    qtest::write_file(t / "other" / "floppies" / name, std::string("new image, longer"));
  ASSERT_EQ(host::lay_out_demo(other, root.string(), layout), "");
  auto copied = qtest::read_file(fs::path(layout.floppies) / "disk1.img");
  EXPECT_EQ(std::string(copied.begin(), copied.end()), "new image, longer");
  EXPECT_FALSE(fs::exists(fs::path(layout.start) / "asc.1"));
  auto kept = qtest::read_file(fs::path(layout.hard_disk) / "KEPT.TXT");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "user's");

  // Without its sources (say, moved away) a layout of this version is used as it is.
  ASSERT_EQ(host::lay_out_demo(host::DataDirs{}, root.string(), layout), "");
  EXPECT_TRUE(fs::exists(fs::path(layout.floppies) / "disk1.img"));
}

}  // namespace
