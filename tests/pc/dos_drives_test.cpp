// SPDX-License-Identifier: GPL-2.0-or-later
// The drive table from the command line: option errors, drive kinds as DOS and the BIOS
// report them, free space in whole megabytes, and swapping floppies.
#include <string>

#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "support/temp_dir.h"

namespace {

// Builds drive tables from command-line style options and checks them through the DOS and BIOS
// calls that programs use. configure() passes the options to pc::configure_drives, and the tests
// compare its message or go on to query the drives. The table belongs to the whole process, so
// SetUp resets it before each test. Drive numbers depend on the call: the BIOS ones count from 0
// for A, while get_disk_free and the ioctl calls count from 1.
class DosDrives : public ::testing::Test {
 protected:
  void SetUp() override { pc::reset_machine(); }
  // Returns an empty string on success, or else the one-line message. Each successful call
  // replaces the earlier table, so a test can try many settings in a loop.
  std::string configure(std::vector<std::string> floppies, std::vector<std::string> types,
                        std::vector<std::string> hds) {
    pc::MachineOptions o;
    o.floppies = std::move(floppies);
    o.floppy_types = std::move(types);
    o.hard_disks = std::move(hds);
    o.start_dir = start.str();
    return pc::configure_drives(o);
  }
  // What the probes compute: free clusters x sectors x bytes, in whole MB.
  static unsigned free_mb(std::uint8_t drive) {
    dos::DiskFree f = dos::get_disk_free(drive);
    // The cast makes the product unsigned and 32 bits wide. The largest figure expected here, 2047
    // MB, is 2146435072 bytes and fits. The shift rounds down, so 6291455 bytes count as 5 MB.
    return (static_cast<std::uint32_t>(f.available_clusters) * f.sectors_per_cluster *
            f.bytes_per_sector) >>
           20;
  }
  qtest::TempDir start, a1, a2, c;
};

TEST_F(DosDrives, BadOptionsGiveOneLineNamingTheOption) {
  struct Case {
    std::vector<std::string> floppies, types, hds;
    std::string message;
  } cases[] = {
      {{}, {}, {"C=" + c.str() + "/none"}, "--hd C=" + c.str() + "/none: directory not found"},
      {{}, {}, {"A=" + c.str()}, "--hd A=" + c.str() + ": the drive must be one of C to Y"},
      {{},
       {},
       {"C=" + c.str() + ",free=lots"},
       "--hd C=" + c.str() + ",free=lots: free= takes a size such as 500, 6M, 6291455B, 2G"},
      {{}, {}, {"C=" + c.str(), "C=" + c.str()}, "--hd C=" + c.str() + ": drive given twice"},
      {{"C=" + a1.str()}, {}, {}, "--floppy C=" + a1.str() + ": the drive must be A or B"},
      {{"A=" + a1.str() + "/x.img"},
       {},
       {},
       "--floppy A=" + a1.str() + "/x.img: " + a1.str() + "/x.img: no such file or directory"},
      {{}, {"A=2.88M"}, {}, "--floppy-type A=2.88M: the type must be 1.44M, 1.2M, 720K or 360K"},
  };
  for (const auto& k : cases) EXPECT_EQ(configure(k.floppies, k.types, k.hds), k.message);
  // Too large in any unit is the same refusal, never a size wrapped round to a small one.
  for (const char* size : {"17179869184G", "18014398509481984K", "17592186044416",
                           "99999999999999999999B", "1152921504606846977B"}) {
    // 17179869184G is 2^34 times 2^30, or 2^64, and would wrap to 0; the K figure and the one
    // without a unit come to the same. The last is 2^60 + 1, one byte more than the 1073741824G
    // accepted in the free-space test.
    std::string hd = "C=" + c.str() + ",free=" + size;
    EXPECT_EQ(configure({}, {}, {hd}),
              "--hd " + hd + ": free= takes a size such as 500, 6M, 6291455B, 2G");
  }
  // configure() fills in a good start directory, so the options are built by hand here.
  pc::MachineOptions o;
  o.start_dir = start.str() + "/none";
  EXPECT_EQ(pc::configure_drives(o), "--start " + start.str() + "/none: directory not found");
}

TEST_F(DosDrives, KindsAsDosAndTheBiosSeeThem) {
  // B has a type but no disk, and still has to count as a drive.
  ASSERT_EQ(configure({"A=" + a1.str()}, {"B=720K"}, {"C=" + c.str(), "E=" + c.str()}), "");
  EXPECT_EQ(dos::biosequip() & 0xC1, 0x41);  // floppies present, two of them
  auto a = dos::bios_get_drive_parameters(0);
  EXPECT_FALSE(a.carry);
  // 4 is the BIOS type of a 1.44 MB drive, which A gets without being given a type; the 3 for B is
  // 720 KB.
  EXPECT_EQ(a.ax & 0xFF, 4);
  EXPECT_EQ(dos::bios_get_drive_parameters(1).ax & 0xFF, 3);
  EXPECT_TRUE(dos::bios_get_drive_parameters(2).carry);
  struct Case {
    std::uint8_t drive;  // 1 = A
    bool carry;
    std::uint16_t removable_ax;
    int device_type;  // -1: refused
  } cases[] = {{1, false, 0, 7}, {2, false, 0, 2},
               {3, false, 1, 5}, {4, true, dos::kInvalidDrive, -1},
               {5, false, 1, 5}, {26, true, dos::kInvalidFunction, -1}};
  // In a good answer ax is 0 for a removable drive and 1 for a fixed one. Drive 4 is D, which was
  // not configured, and 26 is Z, the start directory.
  for (const auto& k : cases) {
    auto r = dos::ioctl_is_removable(k.drive);
    EXPECT_EQ(r.carry, k.carry) << int(k.drive);
    EXPECT_EQ(r.ax, k.removable_ax) << int(k.drive);
    // The device type belongs in byte 1. The 0xAA there is none of the expected types, so a match
    // means the call wrote it.
    std::uint8_t block[32] = {0xAA, 0xAA};
    auto p = dos::ioctl_get_device_parameters(k.drive, block, sizeof block);
    EXPECT_EQ(p.carry, k.device_type < 0) << int(k.drive);
    if (k.device_type >= 0) {
      EXPECT_EQ(block[1], k.device_type) << int(k.drive);
    }
  }
  EXPECT_EQ(dos::ioctl_is_removable(0).ax, dos::kInvalidFunction);  // the current drive is Z:
}

TEST_F(DosDrives, NoFloppyDriveInTheEquipmentWord) {
  ASSERT_EQ(configure({}, {}, {"C=" + c.str()}), "");
  EXPECT_EQ(dos::biosequip() & 1, 0);
  EXPECT_TRUE(dos::bios_get_drive_parameters(0).carry);
}

// A size without a unit is in megabytes. Anything above 2047 MB is reported as 2047, so 3G and
// 100G look the same.
TEST_F(DosDrives, FreeSpaceInWholeMegabytes) {
  struct Case {
    std::string free;
    unsigned mb;
  } cases[] = {{"6", 6},       {"6291456B", 6}, {"6291455B", 5}, {"6144K", 6},         {"0", 0},
               {"100G", 2047}, {"2047M", 2047}, {"3G", 2047},    {"1073741824G", 2047}};
  for (const auto& k : cases) {
    ASSERT_EQ(configure({}, {}, {"C=" + c.str() + ",free=" + k.free}), "");
    EXPECT_EQ(free_mb(3), k.mb) << k.free;
  }
  ASSERT_EQ(configure({}, {}, {"C=" + c.str()}), "");  // the host's own figure
  EXPECT_GE(free_mb(3), 0u);
  // Drive 9 is I, which does not exist; DOS marks that with 0xFFFF in this field.
  EXPECT_EQ(dos::get_disk_free(9).sectors_per_cluster, 0xFFFF);
}

TEST_F(DosDrives, FloppiesSwapAndTheStatusSaysWhatIsIn) {
  a1.write("DISK1.TXT", "1");
  a2.write("DISK2.TXT", "2");
  // Paths separated by commas are disks for the same drive, and the first one starts out inserted.
  ASSERT_EQ(configure({"A=" + a1.str() + "," + a2.str()}, {}, {}), "");
  std::string n1 = a1.path().filename().string(), n2 = a2.path().filename().string();
  EXPECT_EQ(pc::floppy_status(), "A: " + n1 + " (disk 1 of 2)");
  EXPECT_FALSE(dos::open_file("A:\\DISK1.TXT", 0).carry);
  EXPECT_TRUE(pc::next_floppy('a'));
  EXPECT_EQ(pc::floppy_status(), "A: " + n2 + " (disk 2 of 2)");
  EXPECT_FALSE(dos::open_file("A:DISK2.TXT", 0).carry);
  EXPECT_EQ(dos::open_file("A:DISK1.TXT", 0).ax, dos::kFileNotFound);
  EXPECT_TRUE(pc::eject_floppy('A'));
  EXPECT_EQ(pc::floppy_status(), "A: empty");
  EXPECT_EQ(dos::open_file("A:DISK2.TXT", 0).ax, dos::kDriveNotReady);  // no handler yet
  // Disks are numbered from 1 and there are two, so 3 is refused; B is refused because there is no
  // such drive.
  EXPECT_FALSE(pc::insert_floppy('A', 3));
  EXPECT_FALSE(pc::insert_floppy('B', 1));
  EXPECT_TRUE(pc::insert_floppy('A', 1));
  EXPECT_FALSE(dos::open_file("A:DISK1.TXT", 0).carry);
  EXPECT_TRUE(pc::next_floppy('A'));
  EXPECT_TRUE(pc::next_floppy('A'));  // wraps round to the first
  EXPECT_EQ(pc::floppy_status(), "A: " + n1 + " (disk 1 of 2)");
}

// Both disks hold a file of the same name, so a handle that only remembered the path would read
// "other". It must fail while the wrong disk is in and work again when its own is back.
TEST_F(DosDrives, AFileOpenedOnOneDiskIsNotReadFromAnother) {
  a1.write("SAME.TXT", "first");
  a2.write("SAME.TXT", "other");
  ASSERT_EQ(configure({"A=" + a1.str() + "," + a2.str()}, {}, {}), "");
  auto h = dos::open_file("A:SAME.TXT", 0);
  ASSERT_FALSE(h.carry);
  pc::next_floppy('A');
  char buf[8];
  EXPECT_EQ(dos::read_handle(h.ax, buf, 8).ax, dos::kDriveNotReady);
  pc::insert_floppy('A', 1);
  auto r = dos::read_handle(h.ax, buf, 8);
  EXPECT_FALSE(r.carry);
  // All five bytes arrive, so the failed read did not move the position.
  EXPECT_EQ(std::string(buf, r.ax), "first");
}

}  // namespace
