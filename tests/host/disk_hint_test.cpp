// SPDX-License-Identifier: GPL-2.0-or-later
// The disk hint's words come before the mistake: as soon as the program sounds its call for
// a disk, and in the disk-error dialogue with what Y and N do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window/disk_hint.h"
#include "install/io.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/graphics.h"
#include "pc/screen_text.h"
#include "pc/stdio.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"
#include "texts/flow_installation.h"

namespace {

class DiskHint : public qtest::MachineTest {
 protected:
  void SetUp() override {
    qtest::MachineTest::SetUp();
    disks_.write("one/DISK0.INF", "1");
    disks_.write("two/DISK1.INF", "2");
    pc::MachineOptions o;
    o.floppies = {"A=" + disks_.file("one") + "," + disks_.file("two")};
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  static bool reads(const char* name) {
    dos::FILE* f = dos::fopen(name, "rb");
    if (f) dos::fclose(f);
    return f != nullptr;
  }
  qtest::TempDir disks_;
};

const std::string kKeys = "NEXT DISK: F11 (CTRL+F4)  EJECT: SHIFT+F11 (CTRL+F3)";

TEST_F(DiskHint, TheCallForADiskShowsTheHintBeforeTheDriveIsAsked) {
  EXPECT_TRUE(host::disk_hint_lines().empty());
  BeepFinish();  // a fanfare is no call for a disk
  EXPECT_TRUE(host::disk_hint_lines().empty());
  BeepWait();
  auto lines = host::disk_hint_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "PUT THE DISK ASKED FOR INTO A:, THEN PRESS ENTER");
  EXPECT_EQ(lines[1], kKeys);
  EXPECT_EQ(lines[3], "IN THE DRIVE: A: one (disk 1 of 2)");
  EXPECT_TRUE(reads("A:\\DISK0.INF"));
  EXPECT_TRUE(host::disk_hint_lines().empty()) << "the drive answered: the disk is in";

  BeepWait();  // the next disk: the wrong one is still in
  EXPECT_FALSE(host::disk_hint_lines().empty());
  EXPECT_FALSE(reads("A:\\DISK1.INF"));
  // Its catalogue names the disk asked for, beside the number of the one in the drive.
  lines = host::disk_hint_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "PUT DISK 2 INTO A:, THEN PRESS ENTER");
  EXPECT_EQ(lines[3], "IN THE DRIVE: A: one (disk 1 of 2)");
  EXPECT_FALSE(reads("A:\\README.TXT"));
  EXPECT_EQ(host::disk_hint_lines().at(0), "PUT DISK 2 INTO A:, THEN PRESS ENTER");
}

std::vector<std::string> lines_in_dialogue;
int look_at_the_hint(int, int, int, int) {
  lines_in_dialogue = host::disk_hint_lines();
  return dos::_HARDERR_FAIL;
}

TEST_F(DiskHint, TheDiskErrorDialogueSaysWhatYAndNDo) {
  dos::_harderr(look_at_the_hint);
  ASSERT_TRUE(pc::eject_floppy('A'));
  EXPECT_FALSE(reads("A:\\DISK0.INF"));
  ASSERT_GE(lines_in_dialogue.size(), 2u);
  EXPECT_EQ(lines_in_dialogue[0], "NO DISK OR A DISK ERROR IN A:");
  EXPECT_EQ(lines_in_dialogue[1], "Y: TRY AGAIN (DISK IN FIRST)  N: END THE PROGRAM");
}

// The question whose Y empties the folder has its hint too, while the screen shows it.
TEST_F(DiskHint, TheOverwriteQuestionSaysThatYDeletesTheFolder) {
  EXPECT_TRUE(host::disk_hint_lines().empty());
  pc::keep_screen_texts(true);  // as the window keeps them
  pc::report_drawn_text(AskOverwrite, 202, 244, 232, 16, 11, 14);
  EXPECT_EQ(host::disk_hint_lines(),
            (std::vector<std::string>{"THIS PATH EXISTS. Y: DELETE EVERY FILE IN THE FOLDER",
                                      "(CONFIG.INI TOO), THEN INSTALL  N: GIVE ANOTHER PATH"}));
  bgi::setfillstyle(bgi::SOLID_FILL, 1);
  bgi::bar(180, 200, 470, 300);  // the question is put away
  EXPECT_TRUE(host::disk_hint_lines().empty());
  pc::keep_screen_texts(false);
}

}  // namespace
