// SPDX-License-Identifier: GPL-2.0-or-later
// An archive of a set dropped onto the window: each of its disks joins drive A:'s list in
// order, and the first goes in.
#include <gtest/gtest.h>

#include <string>

#include "fat/floppy_image.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "support/disk_sets.h"

namespace {

using namespace qtest;

TEST(DroppedSets, AZipsDisksJoinTheListAndTheFirstGoesIn) {
  pc::reset_machine();
  ScratchDir dir("dropped");
  for (int k = 1; k <= 3; ++k) {
    std::string n = std::to_string(k);
    write_file(dir / ("disk" + n + ".img"),
               fat::write_floppy_image("D" + n, {{"DISK" + n + ".TXT", 0x20, 0, 0, {'x'}}}));
  }
  auto r = run_command("cd " + qtest::quoted(dir.path()) +
                       " && python3 -c \"import zipfile\n"
                       "with zipfile.ZipFile('set.zip', 'w') as z:\n"
                       "  [z.write('disk%d.img' % k, 'set/disk%d.img' % k) for k in (2, 3, 1)]\"");
  ASSERT_EQ(r.status, 0) << r.output;
  pc::MachineOptions o;
  o.floppy_types = {"A=1.44M"};
  o.start_dir = dir.path().string();
  ASSERT_EQ(pc::configure_drives(o), "");
  EXPECT_EQ(pc::add_floppy('A', (dir / "set.zip").string()), "");
  EXPECT_EQ(pc::floppy_status(), "A: set.zip: disk1.img (disk 1 of 3)");
  EXPECT_FALSE(dos::open_file("A:\\DISK1.TXT", 0).carry);
  EXPECT_TRUE(pc::next_floppy('A'));
  EXPECT_FALSE(dos::open_file("A:\\DISK2.TXT", 0).carry);
  // A refused archive leaves the list as it was.
  write_file(dir / "empty.zip", std::string("PK\x05\x06") + std::string(18, '\0'));
  EXPECT_NE(pc::add_floppy('A', (dir / "empty.zip").string()), "");
  EXPECT_EQ(pc::floppy_status(), "A: set.zip: disk2.img (disk 2 of 3)");
}

}  // namespace
