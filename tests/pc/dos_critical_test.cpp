// SPDX-License-Identifier: GPL-2.0-or-later
// The critical-error hook: called inside the failing operation, retry repeats it, abort ends
// the program with status 3, no re-entry, and the default answers before a handler is set.
#include <string>

#include <gtest/gtest.h>

#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "support/fat_images.h"
#include "support/temp_dir.h"

namespace {

struct Seen {
  int calls = 0;
  int errval = -1, ax = -1;
  int answer = dos::_HARDERR_RETRY;
  bool insert_on_call = true;
  std::uint16_t inner_error = 0;  // what a DOS call inside the handler got
};
Seen seen;

int handler(int errval, int ax, int, int) {
  ++seen.calls;
  seen.errval = errval;
  seen.ax = ax;
  auto inner = dos::open_file("A:\\ANY.TXT", 0);  // the drive is still empty here
  seen.inner_error = inner.carry ? inner.ax : 0;
  if (seen.insert_on_call && seen.calls >= 2) pc::insert_floppy('A', 1);
  dos::_hardresume(seen.answer);
}

class DosCritical : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_machine();
    seen = Seen{};
    disk.write("DATA.TXT", "payload");
    pc::MachineOptions o;
    o.floppies = {"A=" + disk.str()};
    o.start_dir = disk.str();
    ASSERT_EQ(pc::configure_drives(o), "");
    pc::eject_floppy('A');
  }
  qtest::TempDir disk;
};

TEST_F(DosCritical, WithoutAHandlerTheOperationFailsWithDriveNotReady) {
  auto r = dos::open_file("A:DATA.TXT", 0);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, dos::kDriveNotReady);
  EXPECT_EQ(dos::chdir("A:\\"), -1);
}

TEST_F(DosCritical, RetryRepeatsTheOperationUntilTheDiskIsBack) {
  dos::_harderr(handler);
  auto r = dos::open_file("A:DATA.TXT", 0);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(seen.calls, 2);                          // the first retry met the empty drive again
  EXPECT_EQ(seen.errval, 0x02);                      // drive not ready
  EXPECT_EQ(seen.ax & 0xFF, 0);                      // drive A:
  EXPECT_EQ(seen.inner_error, dos::kDriveNotReady);  // no second dialogue inside the first
  char buf[8];
  EXPECT_EQ(dos::read_handle(r.ax, buf, 8).ax, 7);
}

TEST_F(DosCritical, AbortEndsTheProgramWithStatus3) {
  dos::_harderr(handler);
  seen.answer = dos::_HARDERR_ABORT;
  try {
    dos::open_file("A:DATA.TXT", 0);
    FAIL() << "abort came back";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
  }
  EXPECT_EQ(seen.calls, 1);
}

TEST_F(DosCritical, WritingToAnImageIsAWriteProtectError) {
  qtest::TempDir d;
  auto image = qtest::make_image(d.path() / "a.img", {{"A.TXT", "x"}});
  pc::MachineOptions o;
  o.floppies = {"A=" + image.string()};
  o.start_dir = d.str();
  ASSERT_EQ(pc::configure_drives(o), "");
  dos::_harderr(handler);
  seen.answer = dos::_HARDERR_FAIL;
  auto r = dos::create_new_file("A:\\NEW.TXT", 0);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, dos::kWriteProtected);
  EXPECT_EQ(seen.errval, 0x00);
  EXPECT_EQ(seen.ax & 0x1FF, 0x100);  // a write, on A:
}

}  // namespace
