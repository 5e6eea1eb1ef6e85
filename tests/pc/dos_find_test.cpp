// SPDX-License-Identifier: GPL-2.0-or-later
// Find first / next: the attribute masks the program uses, patterns, "." and "..", and a
// search that goes on while the entries found are deleted.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "support/find_names.h"
#include "support/temp_dir.h"

namespace {

using qtest::find_names;

// Checks directory searches over a C: drive laid on a temporary folder, filled with a fixed set of
// files and folders before each test. The fixture must configure the drives and select C: before
// it sets attributes, since it names those files without a drive. The tests then search by mask
// and pattern and compare what comes back, as whole sets of names or through the search block.
// That block carries a search from findfirst to findnext, which is what lets a search outlive
// deletions and run beside another.
class DosFind : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_machine();
    c.write("PLAIN.TXT", "1");
    c.write("RO.TXT", "2");
    c.write("HID.TXT", "3");
    c.write("SYS.BIN", "4");
    c.write("Lower.dat", "5");
    c.write("not_dos_name.text", "6");
    c.write("SUB/INNER.TXT", "7");
    c.mkdir("EMPTY");
    pc::MachineOptions o;
    o.hard_disks = {"C=" + c.str()};
    o.start_dir = c.str();
    ASSERT_EQ(pc::configure_drives(o), "");
    dos::select_disk(2);
    dos::set_attributes("RO.TXT", dos::FA_RDONLY);
    dos::set_attributes("HID.TXT", dos::FA_HIDDEN);
    dos::set_attributes("SYS.BIN", dos::FA_SYSTEM);
  }
  qtest::TempDir c;
};

// Mask 0 still gives RO.TXT, so read-only alone hides nothing; hidden, system and folder entries
// need their bits. The file not_dos_name.text appears in no set.
TEST_F(DosFind, MasksDecideWhichEntriesMatch) {
  using S = std::set<std::string>;
  EXPECT_EQ(find_names("*.*", 0), (S{"PLAIN.TXT", "RO.TXT", "LOWER.DAT"}));
  EXPECT_EQ(find_names("*.*", 0x27), (S{"PLAIN.TXT", "RO.TXT", "HID.TXT", "SYS.BIN", "LOWER.DAT"}));
  EXPECT_EQ(find_names("*.*", 0x37),
            (S{"PLAIN.TXT", "RO.TXT", "HID.TXT", "SYS.BIN", "LOWER.DAT", "SUB", "EMPTY"}));
  EXPECT_EQ(find_names("*.TXT", 0x27), (S{"PLAIN.TXT", "RO.TXT", "HID.TXT"}));
  EXPECT_EQ(find_names("?O.*", 0x27), (S{"RO.TXT"}));
  EXPECT_EQ(find_names("C:\\SUB\\*.*", 0x37), (S{".", "..", "INNER.TXT"}));
  EXPECT_EQ(find_names("EMPTY\\*.*", 0x37), (S{".", ".."}));
  // The dot entries are folders, so a mask without 10h leaves nothing.
  EXPECT_EQ(find_names("EMPTY\\*.*", 0x27), S{});
  EXPECT_EQ(find_names("NOWHERE\\*.*", 0x37), S{});
}

TEST_F(DosFind, TheBlockTellsAttributesAndSize) {
  dos::ffblk b;
  ASSERT_EQ(dos::findfirst("hid.txt", &b, 0x27), 0);
  EXPECT_STREQ(b.ff_name, "HID.TXT");
  EXPECT_EQ(b.ff_attrib, dos::FA_HIDDEN);  // setting replaces every bit, archive too
  EXPECT_EQ(b.ff_fsize, 1);
  EXPECT_NE(b.ff_fdate, 0);
  // Asked twice, because a finished search must stay finished.
  EXPECT_EQ(dos::findnext(&b), -1);
  EXPECT_EQ(dos::findnext(&b), -1);
}

TEST_F(DosFind, DeletingWhatWasFoundSkipsNothing) {
  ASSERT_EQ(dos::chdir("\\"), 0);
  int deleted = 0;
  dos::ffblk b;
  for (int r = dos::findfirst("*.*", &b, 0x27); r == 0; r = dos::findnext(&b)) {
    // Attributes are cleared first, since DOS refuses to delete a read-only file.
    dos::set_attributes(b.ff_name, 0);
    if (!dos::delete_file(b.ff_name).carry) ++deleted;
  }
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(find_names("*.*", 0x27), std::set<std::string>{});
}

TEST_F(DosFind, SearchesRunSideBySide) {
  dos::ffblk outer, inner;
  ASSERT_EQ(dos::findfirst("*.TXT", &outer, 0x27), 0);
  ASSERT_EQ(dos::findfirst("SUB\\*.TXT", &inner, 0x27), 0);
  EXPECT_STREQ(inner.ff_name, "INNER.TXT");
  int rest = 0;
  while (dos::findnext(&outer) == 0) ++rest;
  // Three root names match *.TXT; findfirst took one, so two remain.
  EXPECT_EQ(rest, 2);
}

}  // namespace
