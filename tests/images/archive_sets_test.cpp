// SPDX-License-Identifier: GPL-2.0-or-later
// Archives of disk sets as other tools write them (python's zipfile and tarfile, 7z): the
// disks they stand for, in order, and the archives refused before anything is unpacked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat/floppy_image.h"
#include "images/disk_list.h"
#include "support/disk_sets.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

// A floppy whose volume label tells which it is.
std::vector<std::uint8_t> labelled_floppy(const std::string& label) {
  // The single file is the same in each image, so a test can tell two disks apart only by the
  // label.
  return fat::write_floppy_image(label, {{"A.TXT", 0x20, 0, 0, {'a'}}});
}

// The label field is 11 bytes at offset 43, padded with spaces, so "L1" is stored with nine spaces
// that are cut here. An all-blank field gives an empty string, because npos + 1 wraps to 0. The
// image must hold at least 54 bytes.
std::string label_of(const images::RawDisk& d) {
  std::string label(d.bytes.begin() + 43, d.bytes.begin() + 54);  // the boot sector's label
  return label.substr(0, label.find_last_not_of(' ') + 1);
}

// Each test builds its archive inside dir and reads it back through disks(). GoogleTest constructs
// a new fixture per test, so files are shared only between steps of the same test.
class ArchiveSets : public ::testing::Test {
 protected:
  // Runs a python program in the scratch folder (it writes the archive there).
  void python(const std::string& program) {
    write_file(dir / "make.py", program);
    auto r = run_command("cd " + qtest::quoted(dir.path()) + " && python3 make.py");
    // A fatal assertion in a helper returns from the helper only; the calling test is marked
    // failed but still runs on to its next line.
    ASSERT_EQ(r.status, 0) << r.output;
  }
  bool disks(const std::string& archive, std::vector<images::RawDisk>* out, std::string* error) {
    return images::read_disks(dir / archive, out, error);
  }
  ScratchDir dir{"archives"};
};

TEST_F(ArchiveSets, ImagesComeInNumberOrderWhateverTheArchiveOrderAndWrapperFolder) {
  // n + 5 skips the five characters of "Disk " in any case, leaving the number: "Disk 10" gets the
  // label L10.
  for (const char* n : {"Disk 10", "disk 2", "DISK 1"})
    write_file(dir / (std::string(n) + ".img"), labelled_floppy(std::string("L") + (n + 5)));
  write_file(dir / "readme.txt", std::string("not a disk"));
  // The members go in as 10, 2, readme, 1. Neither archive order nor a plain text sort, which puts
  // 10 before 2, would give the order expected below.
  python(
      "import zipfile\n"
      "with zipfile.ZipFile('set.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  for n in ('Disk 10.img', 'disk 2.img', 'readme.txt', 'DISK 1.img'):\n"
      "    z.write(n, 'Game/' + n)\n");
  std::vector<images::RawDisk> out;
  std::string error;
  ASSERT_TRUE(disks("set.zip", &out, &error)) << error;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(label_of(out[0]), "L1");
  EXPECT_EQ(label_of(out[1]), "L2");
  EXPECT_EQ(label_of(out[2]), "L10");
  // The name keeps the wrapper folder and the member's own capitals, although ordering ignores
  // case.
  EXPECT_EQ(out[0].name, "Game/DISK 1.img");
}

TEST_F(ArchiveSets, TopFoldersAreDisksElseLooseFilesAreOne) {
  // addfile copies only as many bytes as the header's size says, and that starts at 0, so add()
  // must set it or the members would be empty.
  python(
      "import tarfile, io\n"
      "def add(t, name, data):\n"
      "  i = tarfile.TarInfo(name); i.size = len(data); i.mtime = 315532800 + 86400\n"
      "  t.addfile(i, io.BytesIO(data))\n"
      "with tarfile.open('folders.tar.gz', 'w:gz') as t:\n"
      "  add(t, 'disk2/B.DAT', b'bb'); add(t, 'disk1/A.DAT', b'a'); add(t, 'note.txt', b'n')\n"
      "with tarfile.open('loose.tar.xz', 'w:xz') as t:\n"
      "  add(t, 'A.DAT', b'a'); add(t, 'B.DAT', b'bb')\n");
  std::vector<images::RawDisk> out;
  std::string error;
  ASSERT_TRUE(disks("folders.tar.gz", &out, &error)) << error;
  ASSERT_EQ(out.size(), 2u);
  // The folder name becomes the label in capitals. disk2 was archived first yet comes second, and
  // note.txt beside the folders makes no disk of its own.
  EXPECT_EQ(label_of(out[0]), "DISK1");
  EXPECT_EQ(label_of(out[1]), "DISK2");
  EXPECT_EQ(out[0].bytes.size(), fat::kFloppyImageBytes);
  // out still holds the two disks from the first archive, so a count of one also shows that the
  // list is replaced, not appended to.
  ASSERT_TRUE(disks("loose.tar.xz", &out, &error)) << error;
  EXPECT_EQ(out.size(), 1u);
}

// Each refused with one phrase naming what is wrong, before a member is unpacked.
TEST_F(ArchiveSets, RefusedArchives) {
  // The python text becomes the body of a with block. Only its first line is indented by the
  // wrapper, so a second line must bring its own two spaces, as the link case does. Limits are
  // crossed plainly: 200 << 20 is 209715200 bytes, five members of 15 MB make 75 MB, and 4097
  // entries is one too many.
  struct Case {
    const char* what;
    const char* python;
    const char* says;
  } cases[] = {
      {"a zip bomb (200 MB of zeros)", "z.writestr('disk1.img', b'\\0' * (200 << 20))",
       "209715200 bytes, larger than a floppy"},
      {"more than 64 MB in all",
       "[z.writestr('d%d.img' % i, b'\\0' * (15 << 20)) for i in range(5)]", "more than 64 MB"},
      {"more than 4096 entries", "[z.writestr('f%d' % i, b'') for i in range(4097)]",
       "more than 4096 entries"},
      {"a name with ..", "z.writestr('../disk1.img', b'x')", "\"..\""},
      {"an absolute name", "z.writestr('/floppies/disk1.img', b'x')", "an absolute name"},
      {"a symbolic link",
       "i = zipfile.ZipInfo('disk1.img'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
       "  z.writestr(i, 'elsewhere')",
       "a link"},
      {"the same name twice", "z.writestr('A.IMG', b'x'); z.writestr('a.img', b'y')", "twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Mode 'w' truncates bad.zip, so no members carry over from the previous case.
    python(std::string("import zipfile, warnings\nwarnings.simplefilter('ignore')\n"
                       "with zipfile.ZipFile('bad.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n  ") +
           c.python + "\n");
    std::vector<images::RawDisk> out;
    std::string error;
    EXPECT_FALSE(disks("bad.zip", &out, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The message has to stay on a single line, and a refusal must hand back no disks at all.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(ArchiveSets, AnEncryptedSevenZipOrZipIsRefused) {
  write_file(dir / "disk1.img", labelled_floppy("ONE"));
  for (const char* type : {"7z", "zip"}) {
    SCOPED_TRACE(type);
    std::string name = std::string("locked.") + type;
    // Without a header encryption switch 7z leaves the member names readable, so the listing still
    // works and the refusal has to come from the members being encrypted.
    auto r = run_command("cd " + qtest::quoted(dir.path()) + " && 7z a -bd -t" + type +
                         " -psecret " + name + " disk1.img >/dev/null");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<images::RawDisk> out;
    std::string error;
    EXPECT_FALSE(disks(name, &out, &error));
    EXPECT_NE(error.find("encrypted"), std::string::npos) << error;
  }
}

}  // namespace
