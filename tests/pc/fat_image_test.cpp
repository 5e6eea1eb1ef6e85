// SPDX-License-Identifier: GPL-2.0-or-later
// FAT disk images made by mtools: the same DOS answers as a host folder, read-only, and
// damaged images that fail as DOS errors or critical errors, never as crashes.
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "pc/media/fat_image.h"
#include "pc/stdio.h"
#include "support/fat_images.h"
#include "support/find_names.h"
#include "support/temp_dir.h"

namespace {

using qtest::find_names;

// Builds floppy images in a temporary folder, puts them in drive A: and checks the answers of the
// DOS calls. Most tests start from one standard image with a large file, files with attributes and
// nested folders. The damage tests read that image back as bytes, patch single fields at fixed
// 1.44 MB offsets, write the result under a new name and insert it. Inserting configures the
// drives anew and makes A: current, so names without a drive refer to the image.
class FatImages : public ::testing::Test {
 protected:
  void SetUp() override { pc::reset_machine(); }
  void insert(const std::filesystem::path& image, const std::string& type = "1.44M") {
    pc::MachineOptions o;
    o.floppies = {"A=" + image.string()};
    o.floppy_types = {"A=" + type};
    o.start_dir = dir.str();
    ASSERT_EQ(pc::configure_drives(o), "");
    dos::select_disk(0);
  }
  // Writes disk1.img in the temporary folder, where several tests read it again by name. BIG.BIN
  // has 40000 bytes, more than one 32768-byte read can return. An entry repeated with "+h", "+s"
  // or "+r" gives the file made just before it that attribute.
  std::filesystem::path standard_image() {
    std::string big(40000, 0);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13 + 1);
    return qtest::make_image(dir.path() / "disk1.img", {{"INSTALL.DAT", "catalogue"},
                                                        {"BIG.BIN", big},
                                                        {"HID.TXT", "h"},
                                                        {"HID.TXT", "", "+h"},
                                                        {"SYS.BIN", "s"},
                                                        {"SYS.BIN", "", "+s"},
                                                        {"RO.TXT", "r"},
                                                        {"RO.TXT", "", "+r"},
                                                        {"SUB/"},
                                                        {"SUB/INNER.TXT", "inner\r\nline\r\n"},
                                                        {"SUB/DEEP/"}});
  }
  qtest::TempDir dir;
};

TEST_F(FatImages, FindsWithBothMasksAndNeverTheLabel) {
  insert(standard_image());
  using S = std::set<std::string>;
  EXPECT_EQ(find_names("*.*", 0x27), (S{"INSTALL.DAT", "BIG.BIN", "HID.TXT", "SYS.BIN", "RO.TXT"}));
  EXPECT_EQ(find_names("*.*", 0x37),
            (S{"INSTALL.DAT", "BIG.BIN", "HID.TXT", "SYS.BIN", "RO.TXT", "SUB"}));
  // 3Fh adds the volume label bit to the mask, and the label must still stay out of the list.
  EXPECT_EQ(find_names("*.*", 0x3F).count("QDISK"), 0u);
  EXPECT_EQ(find_names("A:\\SUB\\*.*", 0x37), (S{".", "..", "INNER.TXT", "DEEP"}));
  // The mask 07h keeps read-only, hidden and system, so the archive bit cannot upset the
  // comparison.
  EXPECT_EQ(dos::get_attributes("HID.TXT").ax & 0x07, dos::FA_HIDDEN);
  EXPECT_EQ(dos::get_attributes("RO.TXT").ax & 0x07, dos::FA_RDONLY);
  EXPECT_EQ(dos::get_attributes("SUB").ax & dos::FA_DIREC, dos::FA_DIREC);
}

TEST_F(FatImages, ReadsWholeFilesAcrossClusters) {
  insert(standard_image());
  auto h = dos::open_file("big.bin", 0);
  ASSERT_FALSE(h.carry);
  std::string got(32768, 0), all;
  EXPECT_EQ(dos::read_handle(h.ax, got.data(), 32768).ax, 32768);
  all += got;
  auto r = dos::read_handle(h.ax, got.data(), 32768);
  // 40000 - 32768 = 7232 bytes are left; the read after that returns 0 without an error.
  EXPECT_EQ(r.ax, 7232);
  all += got.substr(0, r.ax);
  EXPECT_EQ(dos::read_handle(h.ax, got.data(), 32768).ax, 0);
  for (std::size_t i = 0; i < all.size(); ++i)
    ASSERT_EQ(all[i], static_cast<char>(i * 13 + 1)) << i;
  EXPECT_EQ(dos::chdir("SUB"), 0);
  dos::FILE* f = dos::fopen("inner.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[32];
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "inner\n");
  dos::fclose(f);
}

TEST_F(FatImages, AfterAnEjectAndAnInsertLookupsSeeTheNewDisk) {
  // The same layout on both disks: their SUB directories start at the same cluster.
  auto one = qtest::make_image(dir.path() / "one.img", {{"ONE.TXT", "1"}, {"SUB/"}, {"SUB/A.TXT"}});
  auto two = qtest::make_image(dir.path() / "two.img", {{"TWO.TXT", "2"}, {"SUB/"}, {"SUB/B.TXT"}});
  pc::MachineOptions o;
  o.floppies = {"A=" + one.string() + "," + two.string()};
  o.start_dir = dir.str();
  ASSERT_EQ(pc::configure_drives(o), "");
  dos::select_disk(0);
  auto found = [](const char* path) { return !dos::get_attributes(path).carry; };
  using S = std::set<std::string>;
  // Disks count from 1 in the order they were listed. Going back to disk 1 at the end shows that
  // nothing of disk 2 is kept either.
  for (int disk : {1, 2, 1}) {
    SCOPED_TRACE(disk);
    ASSERT_TRUE(pc::eject_floppy('A'));
    ASSERT_TRUE(pc::insert_floppy('A', disk));
    EXPECT_EQ(found("A:\\ONE.TXT"), disk == 1);
    EXPECT_EQ(found("A:\\TWO.TXT"), disk == 2);
    EXPECT_EQ(found("A:\\SUB\\A.TXT"), disk == 1);
    EXPECT_EQ(found("A:\\SUB\\B.TXT"), disk == 2);
    EXPECT_EQ(find_names("A:\\SUB\\*.*", 0x37), (S{".", "..", disk == 1 ? "A.TXT" : "B.TXT"}));
  }
}

TEST_F(FatImages, OtherFloppyFormatsRead) {
  for (auto [format, type] :
       {std::pair{"-f 720", "720K"}, {"-f 360", "360K"}, {"-f 1200", "1.2M"}}) {
    insert(qtest::make_image(dir.path() / "small.img", {{"A.TXT", "abc"}}, format), type);
    auto h = dos::open_file("A:\\A.TXT", 0);
    ASSERT_FALSE(h.carry) << format;
    char buf[4];
    // Four bytes are asked of a three-byte file, so the count must be the file's size.
    EXPECT_EQ(dos::read_handle(h.ax, buf, 4).ax, 3) << format;
    dos::close_handle(h.ax);
  }
}

TEST_F(FatImages, FreeSpaceComesFromTheFat) {
  insert(qtest::make_image(dir.path() / "e.img", {}));
  // Here 1 means A:, while select_disk counts A: as 0. The expected total is 2880 sectors less 1
  // for the boot sector, 18 for the FATs and 14 for the root: 2847 * 512 = 1457664.
  dos::DiskFree f = dos::get_disk_free(1);
  EXPECT_EQ(f.bytes_per_sector, 512);
  EXPECT_EQ(
      static_cast<std::uint32_t>(f.available_clusters) * f.sectors_per_cluster * f.bytes_per_sector,
      1457664u);  // 1.44 MB less boot sector, two FATs and the root
}

TEST_F(FatImages, TheImageIsNeverChanged) {
  auto image = standard_image();
  std::string before = dir.read("disk1.img");
  insert(image);
  // The name is looked up before the write protection counts: a free name gives write-protected, a
  // taken one file-exists, and deleting a missing file gives file-not-found.
  EXPECT_EQ(dos::create_new_file("NEW.TXT", 0).ax, dos::kWriteProtected);
  EXPECT_EQ(dos::create_new_file("INSTALL.DAT", 0).ax, dos::kFileExists);
  EXPECT_EQ(dos::delete_file("INSTALL.DAT").ax, dos::kWriteProtected);
  EXPECT_EQ(dos::delete_file("NONE.DAT").ax, dos::kFileNotFound);
  EXPECT_EQ(dos::set_attributes("RO.TXT", 0).ax, dos::kWriteProtected);
  EXPECT_EQ(dos::mkdir("NEWDIR"), -1);
  auto h = dos::open_file("INSTALL.DAT", 2);
  ASSERT_FALSE(h.carry);  // as on a write-protected floppy: opening works, writing does not
  EXPECT_EQ(dos::write_handle(h.ax, "x", 1).ax, dos::kWriteProtected);
  EXPECT_EQ(dir.read("disk1.img"), before);
}

TEST_F(FatImages, DamagedImagesFailAsDosErrors) {
  standard_image();
  std::string bytes = dir.read("disk1.img");
  // Inserts the damaged bytes, walks the root and reads from BIG.BIN, then returns the first error
  // of the open or the read, or 0. When carry is set, ax holds the error code rather than a handle
  // or a count.
  auto run_all = [&](const std::string& damaged) {
    dir.write("bad.img", damaged);
    insert(dir.path() / "bad.img");
    dos::ffblk b;
    std::uint16_t first = 0;
    // The names do not matter here; the loop only has to end.
    for (int r = dos::findfirst("*.*", &b, 0x37); r == 0; r = dos::findnext(&b)) {
    }
    auto h = dos::open_file("BIG.BIN", 0);
    if (!h.carry) {
      std::string buf(32768, 0);
      auto r = dos::read_handle(h.ax, buf.data(), 32768);
      first = r.carry ? r.ax : 0;
    } else {
      first = h.ax;
    }
    return first;
  };
  // A boot sector that says nothing sensible: every operation is a general failure.
  std::string no_boot = bytes;
  // Byte 11 is the low byte of the sector size, so 512 (0200h) becomes 515 (0203h), which no FAT
  // disk uses.
  no_boot[11] = 3;
  EXPECT_EQ(run_all(no_boot), dos::kGeneralFailure);
  EXPECT_EQ(dos::chdir("\\"), -1);
  // BIG.BIN's chain loops: the FAT entry of its first cluster points at that cluster.
  std::string looped = bytes;
  // The root starts at sector 19, after the boot sector and two FATs of 9 sectors; its entries are
  // 32 bytes long.
  std::size_t root = 19 * 512, entry = root;
  while (looped.compare(entry, 11, "BIG     BIN") != 0) entry += 32;
  unsigned cluster = static_cast<unsigned char>(looped[entry + 26]) |
                     (static_cast<unsigned char>(looped[entry + 27]) << 8);
  // A FAT12 entry takes a byte and a half: cluster 5 lies at 512 + 5 + 2 = 519.
  std::size_t at = 512 + cluster + cluster / 2;
  unsigned v =
      static_cast<unsigned char>(looped[at]) | (static_cast<unsigned char>(looped[at + 1]) << 8);
  // Two entries share the middle byte. An odd cluster owns the upper 12 bits and an even one the
  // lower 12, so the other four bits are kept for the neighbour.
  v = (cluster & 1) ? ((v & 0x000F) | (cluster << 4)) : ((v & 0xF000) | cluster);
  looped[at] = static_cast<char>(v & 0xFF);
  looped[at + 1] = static_cast<char>(v >> 8);
  // The chain never reaches an end mark, so the read has to notice the loop and fail.
  EXPECT_EQ(run_all(looped), dos::kGeneralFailure);
  // A truncated image: sectors past its end are unreadable.
  EXPECT_EQ(run_all(bytes.substr(0, 19 * 512 + 512)), dos::kGeneralFailure);
  // Too short to hold a boot sector at all.
  EXPECT_EQ(run_all(bytes.substr(0, 100)), dos::kGeneralFailure);
}

TEST_F(FatImages, AStoredFirstByte05IsANameStartingWithE5) {
  standard_image();
  std::string bytes = dir.read("disk1.img");
  std::size_t entry = 19 * 512;
  while (bytes.compare(entry, 11, "RO      TXT") != 0) entry += 32;
  // E5h in the first byte marks a deleted entry, so a name that really begins with E5h is stored
  // with 05h.
  bytes[entry] = 0x05;
  dir.write("e5.img", bytes);
  insert(dir.path() / "e5.img");
  auto names = find_names("*.*", 0x27);
  EXPECT_EQ(names.count("\xE5O.TXT"), 1u);
  EXPECT_EQ(names.count("RO.TXT"), 0u);
}

TEST_F(FatImages, ASubDirectoryThatPointsAtItselfStaysFinite) {
  standard_image();
  std::string bytes = dir.read("disk1.img");
  std::size_t entry = 19 * 512;
  while (bytes.compare(entry, 11, "SUB        ") != 0) entry += 32;
  // The start cluster is stored at offset 26, low byte first.
  unsigned sub = static_cast<unsigned char>(bytes[entry + 26]) |
                 (static_cast<unsigned char>(bytes[entry + 27]) << 8);
  // DEEP's entry inside SUB now points at SUB itself.
  std::size_t data = (19 + 14) * 512 + (sub - 2) * 512;
  // Data begins at sector 33, after 14 root sectors, with cluster 2, one sector to a cluster. If
  // SUB started at cluster 5, its entries would be at 36 * 512 = 18432.
  std::size_t deep = data;
  while (bytes.compare(deep, 11, "DEEP       ") != 0) deep += 32;
  bytes[deep + 26] = static_cast<char>(sub & 0xFF);
  bytes[deep + 27] = static_cast<char>(sub >> 8);
  dir.write("self.img", bytes);
  insert(dir.path() / "self.img");
  // Each DEEP leads back to SUB, so after three of them the listing still holds INNER.TXT.
  EXPECT_EQ(dos::chdir("SUB\\DEEP\\DEEP\\DEEP"), 0);
  EXPECT_EQ(find_names("*.*", 0x37).count("INNER.TXT"), 1u);
  // Four characters plus five for each step pass the limit of the loop after 16 steps, at 84.
  std::string deep_path = "\\SUB";
  while (deep_path.size() < 80) deep_path += "\\DEEP";
  EXPECT_EQ(dos::chdir(deep_path.c_str()), -1);  // longer than DOS keeps
}

}  // namespace
