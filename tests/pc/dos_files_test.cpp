// SPDX-License-Identifier: GPL-2.0-or-later
// Handle services on a host-directory drive: create-new, open modes, reads in 32 KB steps,
// writes on a full disk, deletes and attributes, path rules and names.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "pc/stdio.h"
#include "support/temp_dir.h"

namespace {

// Runs the DOS file calls against a host folder serving as drive C: and checks the outcome from
// both sides. A test prepares files through c, calls use() or use_c(), works through dos::
// functions and then reads the folder directly. The calls answer with a carry flag and ax: with
// carry set ax is an error code, otherwise it is the handle, count or attributes asked for. The
// start folder is the separate drive Z:, which is current until another drive is selected.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host and the drives are shared by the whole process, so whatever an earlier test left is
    // cleared.
    pc::set_host(nullptr);
    pc::reset_machine();
  }
  // Takes whole option strings, so that a test can add settings such as free=100B.
  void use(const std::vector<std::string>& hard_disks) {
    pc::MachineOptions o;
    o.hard_disks = hard_disks;
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  void use_c() {
    use({"C=" + c.str()});
    // select_disk counts from 0, so 2 is C:. get_disk_free counts from 1 and calls the same drive
    // 3.
    dos::select_disk(2);
  }
  // A failed call is reported but the test goes on, and the value returned is then an error code
  // and not a handle.
  static std::uint16_t handle_of(dos::Result r) {
    EXPECT_FALSE(r.carry) << "DOS error " << r.ax;
    return r.ax;
  }
  qtest::TempDir c, start;
};

TEST_F(DosFiles, StartDirectoryIsTheCurrentDriveZ) {
  start.write("asc.1", "glyphs");
  use({});
  // Counting from 0 for A, 25 is Z.
  EXPECT_EQ(dos::current_disk(), 25);
  auto r = dos::open_file("ASC.1", 0);
  ASSERT_FALSE(r.carry);
  // Zeroed so that the six bytes read are followed by a terminator for the string comparison.
  char buf[16] = {};
  EXPECT_EQ(dos::read_handle(r.ax, buf, sizeof buf).ax, 6);
  EXPECT_STREQ(buf, "glyphs");
}

// Names match whatever their case and with or without the drive, so all three spellings meet the
// same file, which must not be emptied.
TEST_F(DosFiles, CreateNewOnAnExistingNameAnswers80AndLeavesTheFile) {
  c.write("GAME.DAT", "old content");
  use_c();
  for (const char* name : {"GAME.DAT", "game.dat", "C:\\Game.Dat"}) {
    auto r = dos::create_new_file(name, 0);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, dos::kFileExists) << name;
  }
  EXPECT_EQ(c.read("GAME.DAT"), "old content");
}

TEST_F(DosFiles, NewFilesGetUpperCaseNamesAndExistingOnesKeepTheirCase) {
  c.write("Mixed.Txt", "x");
  use_c();
  std::uint16_t h = handle_of(dos::create_new_file("new.dat", 0));
  EXPECT_EQ(dos::write_handle(h, "abc", 3).ax, 3);
  dos::close_handle(h);
  EXPECT_TRUE(c.exists("NEW.DAT"));
  // Opens the existing Mixed.Txt under another spelling. On a host that tells case apart, a
  // careless create would leave a second file, MIXED.TXT.
  h = handle_of(dos::create_file("MIXED.TXT", 0));
  EXPECT_EQ(dos::write_handle(h, "yz", 2).ax, 2);
  dos::close_handle(h);
  EXPECT_EQ(c.read("Mixed.Txt"), "yz");
  EXPECT_FALSE(c.exists("MIXED.TXT"));
}

TEST_F(DosFiles, ReadsOf32768GiveTheRestThenZero) {
  c.write("BIG.BIN", std::string(40000, 'q'));
  use_c();
  std::uint16_t h = handle_of(dos::open_file("big.bin", 0));
  std::vector<char> buf(32768);
  EXPECT_EQ(dos::read_handle(h, buf.data(), 32768).ax, 32768);
  // 40000 - 32768 = 7232. A short count is not an error, and the end of the file is a count of 0
  // without carry.
  EXPECT_EQ(dos::read_handle(h, buf.data(), 32768).ax, 7232);
  auto last = dos::read_handle(h, buf.data(), 32768);
  EXPECT_FALSE(last.carry);
  EXPECT_EQ(last.ax, 0);
  std::uint32_t pos = 0;
  dos::seek_handle(h, dos::kSeekEnd, 0, &pos);
  EXPECT_EQ(pos, 40000u);
}

// A missing file and a missing directory on the way to it give different errors, and an unknown
// drive counts as a missing path. Access code 3 is refused as such even on the read-only file.
TEST_F(DosFiles, OpenErrorsFollowDos) {
  c.write("RO.TXT", "r");
  c.mkdir("SUB");
  use_c();
  ASSERT_FALSE(dos::set_attributes("RO.TXT", dos::FA_RDONLY).carry);
  struct Case {
    const char* name;
    std::uint8_t access;
    std::uint16_t error;
  } cases[] = {
      {"MISSING.TXT", 0, dos::kFileNotFound},   {"NODIR\\A.TXT", 0, dos::kPathNotFound},
      {"RO.TXT", 1, dos::kAccessDenied},        {"RO.TXT", 3, dos::kInvalidAccessCode},
      {"SUB", 0, dos::kAccessDenied},           {"Q:\\A.TXT", 0, dos::kPathNotFound},
      {"BAD\"NAME.TXT", 0, dos::kFileNotFound}, {"*.TXT", 0, dos::kFileNotFound},
  };
  for (const auto& k : cases) {
    auto r = dos::open_file(k.name, k.access);
    EXPECT_TRUE(r.carry) << k.name;
    EXPECT_EQ(r.ax, k.error) << k.name;
  }
  EXPECT_FALSE(dos::open_file("RO.TXT", 0).carry);
}

TEST_F(DosFiles, AccessModesAreEnforcedOnHandles) {
  c.write("A.TXT", "abc");
  use_c();
  std::uint16_t r = handle_of(dos::open_file("A.TXT", 0));
  // Access 0 is for reading and 1 for writing; the handle remembers it, and the file's own
  // permissions do not widen it.
  EXPECT_EQ(dos::write_handle(r, "x", 1).ax, dos::kAccessDenied);
  std::uint16_t w = handle_of(dos::open_file("A.TXT", 1));
  char b;
  EXPECT_EQ(dos::read_handle(w, &b, 1).ax, dos::kAccessDenied);
  // 77 was never handed out, so it stands for any stale or mistaken handle.
  EXPECT_EQ(dos::read_handle(77, &b, 1).ax, dos::kInvalidHandle);
  EXPECT_EQ(dos::close_handle(77).ax, dos::kInvalidHandle);
}

TEST_F(DosFiles, TwentyHandlesAtMostAllBelow80) {
  c.write("A.TXT", "abc");
  use_c();
  std::vector<std::uint16_t> open;
  // Opens the same file until the table is full; the loop relies on the limit to end.
  for (;;) {
    auto r = dos::open_file("A.TXT", 0);
    if (r.carry) {
      EXPECT_EQ(r.ax, dos::kTooManyOpenFiles);
      break;
    }
    EXPECT_LT(r.ax, 80);
    EXPECT_GE(r.ax, 5);
    open.push_back(r.ax);
  }
  EXPECT_EQ(open.size(), 15u);  // 20 less the five standard devices
  // The table must be checked before the host file is made, or a refused create would leave an
  // empty B.TXT.
  EXPECT_EQ(dos::create_new_file("B.TXT", 0).ax, dos::kTooManyOpenFiles);
  EXPECT_FALSE(c.exists("B.TXT"));
  dos::close_handle(open.back());
  EXPECT_FALSE(dos::open_file("A.TXT", 0).carry);
}

// In DOS a write of no bytes cuts the file at the current position. Treating it as nothing to do
// would leave the old tail in place.
TEST_F(DosFiles, AZeroByteWriteSetsTheSizeAtThePosition) {
  c.write("A.TXT", "abcdef");
  use_c();
  std::uint16_t h = handle_of(dos::open_file("A.TXT", 2));
  std::uint32_t pos = 0;
  dos::seek_handle(h, dos::kSeekEnd, 0, &pos);
  EXPECT_EQ(dos::write_handle(h, "ignored", 0).ax, 0);
  EXPECT_EQ(c.read("A.TXT"), "abcdef");  // at the end nothing changes
  dos::seek_handle(h, dos::kSeekSet, 2, &pos);
  // With the position at 2, "abcdef" becomes "ab"; the buffer's contents are not used.
  dos::write_handle(h, "ignored", 0);
  EXPECT_EQ(c.read("A.TXT"), "ab");
}

TEST_F(DosFiles, AFullDiskWritesFewerBytes) {
  use({"C=" + c.str() + ",free=100B"});
  dos::select_disk(2);
  std::uint16_t h = handle_of(dos::create_new_file("FULL.DAT", 0));
  std::string data(150, 'z');
  EXPECT_EQ(dos::write_handle(h, data.data(), 60).ax, 60);
  // Of 100 bytes 60 are gone, so 40 of these 60 fit and the next call writes 0. None of this sets
  // carry, so a caller learns of a full disk only by comparing the counts.
  auto r = dos::write_handle(h, data.data(), 60);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 40);
  EXPECT_EQ(dos::write_handle(h, data.data(), 60).ax, 0);
  dos::close_handle(h);
  EXPECT_EQ(c.read("FULL.DAT").size(), 100u);
  // Deleting gives the room back.
  ASSERT_FALSE(dos::delete_file("FULL.DAT").carry);
  EXPECT_EQ(dos::get_disk_free(3).available_clusters, 0);  // 100 bytes: less than a cluster
  h = handle_of(dos::create_new_file("AGAIN.DAT", 0));
  // The full 100 bytes are free again, and the rest of the 150 does not fit.
  EXPECT_EQ(dos::write_handle(h, data.data(), 150).ax, 100);
}

TEST_F(DosFiles, DeleteRefusesReadOnlyFilesAndDirectories) {
  c.write("RO.TXT", "r");
  c.mkdir("SUB");
  c.write("PLAIN.TXT", "p");
  use_c();
  dos::set_attributes("RO.TXT", dos::FA_RDONLY);
  EXPECT_EQ(dos::delete_file("RO.TXT").ax, dos::kAccessDenied);
  EXPECT_EQ(dos::delete_file("SUB").ax, dos::kAccessDenied);
  EXPECT_EQ(dos::delete_file("NONE.TXT").ax, dos::kFileNotFound);
  EXPECT_FALSE(dos::delete_file("plain.txt").carry);
  EXPECT_FALSE(c.exists("PLAIN.TXT"));
  EXPECT_TRUE(c.exists("RO.TXT"));
  // The read-only attribute is what blocked the delete; once it is cleared the same call works.
  dos::set_attributes("RO.TXT", 0);
  EXPECT_FALSE(dos::delete_file("RO.TXT").carry);
}

// A file not yet given attributes shows only the archive bit. Setting replaces the whole set, so
// archive disappears unless it is asked for, and the volume label bit is refused.
TEST_F(DosFiles, AttributesRoundTripAndReadOnlyIsTheHostWriteBit) {
  c.write("F.TXT", "f");
  c.mkdir("SUB");
  use_c();
  EXPECT_EQ(dos::get_attributes("F.TXT").ax, dos::FA_ARCH);
  EXPECT_EQ(dos::get_attributes("SUB").ax, dos::FA_DIREC);
  ASSERT_FALSE(
      dos::set_attributes("F.TXT", dos::FA_RDONLY | dos::FA_HIDDEN | dos::FA_SYSTEM).carry);
  EXPECT_EQ(dos::get_attributes("f.txt").ax, dos::FA_RDONLY | dos::FA_HIDDEN | dos::FA_SYSTEM);
  // Read-only must also show on the host as a missing owner write permission, and clearing it must
  // bring that back.
  auto perms = std::filesystem::status(c.path() / "F.TXT").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
  dos::set_attributes("F.TXT", 0);
  EXPECT_EQ(dos::get_attributes("F.TXT").ax, 0);
  EXPECT_NE(std::filesystem::status(c.path() / "F.TXT").permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
  EXPECT_EQ(dos::get_attributes("NONE.TXT").ax, dos::kFileNotFound);
  EXPECT_EQ(dos::set_attributes("F.TXT", dos::FA_LABEL).ax, dos::kAccessDenied);
}

// Neither parent steps nor links may reach outside the folder behind C:. A link that stays inside
// is followed, while one leading out is treated as if it did not exist.
TEST_F(DosFiles, PathsNeverLeaveTheDrive) {
  c.write("TOP.TXT", "top");
  c.write("SUB/IN.TXT", "in");
  qtest::TempDir outside;
  outside.write("SECRET.TXT", "secret");
  std::filesystem::create_symlink(outside.path() / "SECRET.TXT", c.path() / "LINK.TXT");
  std::filesystem::create_directory_symlink(outside.path(), c.path() / "OUT");
  std::filesystem::create_symlink(c.path() / "TOP.TXT", c.path() / "INSIDE.TXT");
  c.write("long_file_name.text", "hidden from DOS");
  use_c();
  EXPECT_EQ(dos::open_file("..\\..\\TOP.TXT", 0).ax, dos::kPathNotFound);  // the root's parent
  // The path would end inside the drive again, but it climbs above the root on the way and is
  // refused for that.
  EXPECT_EQ(dos::open_file("\\SUB\\..\\..\\SUB\\IN.TXT", 0).ax, dos::kPathNotFound);
  EXPECT_FALSE(dos::open_file("\\SUB\\..\\SUB\\IN.TXT", 0).carry);
  EXPECT_EQ(dos::open_file("LINK.TXT", 0).ax, dos::kFileNotFound);
  // As a directory in the middle of a path, the outward link gives path not found; as the last
  // name, above, it gives file not found.
  EXPECT_EQ(dos::open_file("OUT\\SECRET.TXT", 0).ax, dos::kPathNotFound);
  EXPECT_NE(dos::chdir("OUT"), 0);
  EXPECT_FALSE(dos::open_file("INSIDE.TXT", 0).carry);  // a link within the drive is followed
  // Cut to eight and three characters this name no longer matches the host file, so a DOS program
  // cannot reach it.
  EXPECT_EQ(dos::open_file("long_file_name.text", 0).ax, dos::kFileNotFound);
  EXPECT_EQ(dos::chdir(".."), -1);  // at the root already
  EXPECT_EQ(dos::chdir("SUB"), 0);
  EXPECT_FALSE(dos::open_file("in.txt", 0).carry);
  // From SUB one step up is allowed and the next is not. The change must fail as a whole and not
  // stop halfway at the root.
  EXPECT_EQ(dos::chdir("..\\..\\.."), -1);
  EXPECT_FALSE(dos::open_file("in.txt", 0).carry);  // still in SUB
  EXPECT_EQ(dos::chdir(".."), 0);
  EXPECT_FALSE(dos::open_file("TOP.TXT", 0).carry);
}

TEST_F(DosFiles, LongNamePartsAreCutAsDosCutsThem) {
  c.write("LONGNAME.TXT", "x");
  use_c();
  // Eight characters of the name and three of the extension are kept, so LONGNAMEISLONG.TXTX
  // becomes LONGNAME.TXT.
  EXPECT_FALSE(dos::open_file("LONGNAMEISLONG.TXTX", 0).carry);
}

TEST_F(DosFiles, EachDriveKeepsItsCurrentDirectory) {
  c.write("QEL/A.TXT", "a");
  start.write("asc.1", "z");
  use({"C=" + c.str()});
  EXPECT_EQ(dos::chdir("C:\\QEL"), 0);
  EXPECT_EQ(dos::current_disk(), 25);  // chdir does not change the drive
  EXPECT_FALSE(dos::open_file("ASC.1", 0).carry);
  // No backslash after the colon, so the name is looked up in the current directory of C:, which
  // is QEL, although Z: is the current drive.
  EXPECT_FALSE(dos::open_file("C:A.TXT", 0).carry);
  dos::select_disk(2);
  EXPECT_FALSE(dos::open_file("A.TXT", 0).carry);
  EXPECT_EQ(dos::getdisk(), 2);
  dos::select_disk(7);  // no such drive: nothing changes
  EXPECT_EQ(dos::getdisk(), 2);
}

TEST_F(DosFiles, MakeDirectoryCreatesUpperCaseAndRefusesExisting) {
  use_c();
  EXPECT_EQ(dos::mkdir("qel"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(c.path() / "QEL"));
  EXPECT_EQ(dos::mkdir("QEL"), -1);
  // Only the last directory of a path is made: NONE is missing, so SUB cannot be created in it.
  EXPECT_EQ(dos::mkdir("NONE\\SUB"), -1);
  EXPECT_EQ(dos::mkdir("QEL\\SUB"), 0);
  EXPECT_EQ(dos::chdir("\\QEL\\SUB"), 0);
}

}  // namespace
