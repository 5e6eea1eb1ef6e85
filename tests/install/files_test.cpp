// SPDX-License-Identifier: GPL-2.0-or-later
// The file services on a host folder and on a disk image: create-new, 32 KB reads, writes
// of size_ax, emptying a directory, the drive switch and measuring a stream.
#include <string>

#include <gtest/gtest.h>

#include "install/files.h"
#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "support/fat_images.h"
#include "support/temp_dir.h"

namespace {

// Runs the DOS-style file services on an emulated machine whose drives are temporary host folders
// or a disk image, and checks them from both sides: by return values and by reading the host
// folder directly. SetUp resets the machine and size_ax, the shared count that WriteFile obeys. A
// test must call configure before its first service call, and ChangeDisk before it uses names
// without a drive letter on C:.
class FileServices : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_machine();
    size_ax = 0;
  }
  void configure(const std::string& floppy) {
    pc::MachineOptions o;
    if (!floppy.empty()) o.floppies = {"A=" + floppy};
    o.hard_disks = {"C=" + c.str()};
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  qtest::TempDir start, c, a;
  char buffer[kTransferBytes + 100];
};

TEST_F(FileServices, ReadsOf32768OnEveryKindOfMedium) {
  std::string data(40000, 'k');
  a.write("VOL.001", data);
  auto image = qtest::make_image(a.path() / "disk.img", {{"VOL.001", data}});
  for (const std::string& source : {a.str(), image.string()}) {
    configure(source);
    int h = OpenFile("A:\\VOL.001", 0);
    // Handles 0 to 4 are the standard DOS ones, so a newly opened file gets 5 or more.
    ASSERT_GE(h, 5) << source;
    // The 40000 bytes come as 32768 and then 7232, and a read at the end returns 0.
    EXPECT_EQ(ReadFile(buffer, h), 32768) << source;
    EXPECT_EQ(ReadFile(buffer, h), 7232) << source;
    EXPECT_EQ(ReadFile(buffer, h), 0) << source;
    CloseFile(h);
    EXPECT_EQ(OpenFile("A:\\NONE.001", 0), 2) << source;
    EXPECT_EQ(OpenFile("A:\\NODIR\\NONE.001", 0), 3) << source;
    EXPECT_EQ(OpenFile("A:\\VOL.001", 7), 12) << source;
  }
}

TEST_F(FileServices, CreateOldFileLeavesAnExistingFileAlone) {
  c.write("QEL/GAME.EXE", "first piece");
  configure("");
  ChangeDisk('c');
  ASSERT_EQ(dos::chdir("\\QEL"), 0);
  EXPECT_EQ(CreateOldFile("GAME.EXE", 0), kFileExists);
  EXPECT_EQ(c.read("QEL/GAME.EXE"), "first piece");
  int h = CreateOldFile("NEW.DAT", 0);
  EXPECT_GE(h, 5);
  // Handle and error code share one return value, so a handle has to stay below kFileExists to be
  // told from it.
  EXPECT_LT(h, kFileExists);
  EXPECT_EQ(CreateOldFile("NODIR\\X.DAT", 0), 3);
}

TEST_F(FileServices, WriteFileWritesExactlySizeAx) {
  configure("");
  ChangeDisk('c');
  for (int i = 0; i < kTransferBytes + 100; ++i) buffer[i] = static_cast<char>('a' + i % 26);
  int h = CreateOldFile("OUT.DAT", 0);
  size_ax = 5;
  EXPECT_EQ(WriteFile(buffer, h), 5);
  size_ax = 0;
  EXPECT_EQ(WriteFile(buffer, h), 0);
  size_ax = 32768;
  EXPECT_EQ(WriteFile(buffer, h), 32768);
  CloseFile(h);
  std::string out = c.read("OUT.DAT");
  EXPECT_EQ(out.size(), 32773u);
  // Each call starts again at buffer[0]: abcde, then nothing, then 32768 bytes beginning with a,
  // which makes 32773 in all.
  EXPECT_EQ(out.substr(0, 6), "abcdea");
  // size_ax is still 32768 here, so 6 is an error code and not a count.
  EXPECT_EQ(WriteFile(buffer, h), 6);  // closed: an invalid handle
}

TEST_F(FileServices, DelFileEmptiesTheDirectoryButKeepsSubDirectories) {
  c.write("QEL/PLAIN.TXT", "p");
  c.write("QEL/RO.TXT", "r");
  c.write("QEL/HID.SYS", "h");
  c.write("QEL/SYS.BIN", "s");
  c.write("QEL/SUB/KEEP.TXT", "k");
  c.write("OTHER.TXT", "o");
  configure("");
  ChangeDisk('c');
  ASSERT_EQ(dos::chdir("\\QEL"), 0);
  // DOS refuses to delete a read-only file, and a plain search passes over hidden and system ones,
  // so each kind gets its own file.
  dos::set_attributes("RO.TXT", dos::FA_RDONLY);
  dos::set_attributes("HID.SYS", dos::FA_HIDDEN);
  dos::set_attributes("SYS.BIN", dos::FA_SYSTEM | dos::FA_RDONLY);
  const char kFullWidthC[] = "\xA2\xD1";
  // The result is -1 whether or not there were files to delete, as the later calls show, so the
  // host folder has to tell what happened.
  EXPECT_EQ(DelFile(kFullWidthC, "\\QEL"), -1);
  for (const char* gone : {"QEL/PLAIN.TXT", "QEL/RO.TXT", "QEL/HID.SYS", "QEL/SYS.BIN"})
    EXPECT_FALSE(c.exists(gone)) << gone;
  EXPECT_EQ(c.read("QEL/SUB/KEEP.TXT"), "k");
  EXPECT_TRUE(c.exists("OTHER.TXT"));
  // A second pass finds only ".", ".." and SUB, and deletes nothing.
  EXPECT_EQ(DelFile(kFullWidthC, "\\QEL"), -1);
  EXPECT_TRUE(c.exists("QEL/SUB/KEEP.TXT"));
  ASSERT_EQ(dos::mkdir("\\EMPTY"), 0);
  ASSERT_EQ(dos::chdir("\\EMPTY"), 0);
  EXPECT_EQ(DelFile(kFullWidthC, "\\EMPTY"), -1);
  EXPECT_TRUE(c.exists("OTHER.TXT"));
}

TEST_F(FileServices, ChangeDiskSelectsByLowerCaseLetter) {
  configure(a.str());
  ChangeDisk('a');
  EXPECT_EQ(dos::current_disk(), 0);
  ChangeDisk('c');
  EXPECT_EQ(dos::current_disk(), 2);
}

TEST_F(FileServices, FileSizeLeavesThePositionAlone) {
  start.write("word", std::string(1234, 'w'));
  configure("");
  dos::FILE* f = dos::fopen("word", "rb");
  ASSERT_NE(f, nullptr);
  char b[100];
  // Moves the position to 100 first; at 0, a measurement that rewound the stream would go
  // unnoticed.
  dos::fread(b, 1, 100, f);
  EXPECT_EQ(FileSize(f), 1234);
  EXPECT_EQ(dos::ftell(f), 100);
  dos::fclose(f);
}

TEST_F(FileServices, AttributesClearAndReport) {
  c.write("F.TXT", "f");
  configure("");
  ChangeDisk('c');
  dos::set_attributes("F.TXT", dos::FA_RDONLY | dos::FA_HIDDEN);
  EXPECT_EQ(GetAttr("F.TXT"), dos::FA_RDONLY | dos::FA_HIDDEN);
  SetAttr("F.TXT");
  EXPECT_EQ(GetAttr("F.TXT"), 0);
}

}  // namespace
