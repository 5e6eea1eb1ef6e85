// SPDX-License-Identifier: GPL-2.0-or-later
// A set as other tools keep it: ImageDisk, TeleDisk and CopyQM images from Debian's dsktrans, zips
// from python's zipfile, a 7z from p7zip, a tar.gz from python's tarfile. Each installs the
// same files as the raw set, qdiskset verify finds the same images in it, and damaged ones
// are refused in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/machine_test.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

constexpr const char* kInstall =
    "key Enter\nkey Enter\nkey Enter\nkey Enter\n"  // menu, A:, C:, path
    "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\nkey Enter\n"
    "key Down x2\nkey Enter\n";  // the copy's end, then quit

class DiskFormats : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(load_glyph_files(demo_start_dir()));
    fs::create_directories(dir / "game");
    write_file(dir / "game" / "QEL1.EXE", std::string("#!/bin/sh\necho game\n"));
    write_file(dir / "game" / "BIG.DAT", pattern_bytes(1700000, 1));  // over disks 1 and 2
    for (int i = 0; i < 4; ++i)
      write_file(dir / "game" / ("PART" + std::to_string(i) + ".BIN"),
                 pattern_bytes(30000 + 4000 * i, 10 + i));
    ASSERT_EQ(shell(std::string(QDISKSET_EXE) + " build --images game raw").status, 0);
    write_file(dir / "script.txt", std::string(kInstall));
  }
  CommandResult shell(const std::string& command) {
    return run_command("cd " + qtest::quoted(dir.path()) + " && " + command);
  }
  // dsktrans writes the image in another format, as an archivist's tools keep it.
  void transcode(const std::string& type, const std::string& ext) {
    fs::create_directories(dir / ext);
    for (int k = 1; k <= 3; ++k) {
      std::string n = "disk" + std::to_string(k);
      auto r = shell("dsktrans -itype raw -otype " + type + " raw/" + n + ".img " + ext + "/" + n +
                     "." + ext + " >/dev/null 2>&1");
      ASSERT_EQ(r.status, 0) << type;
    }
  }
  CommandResult install(const std::string& floppy) {
    fs::remove_all(dir / "hd");
    fs::create_directories(dir / "hd");
    return shell(qtest::quoted(QUORVEX_EXE) + " --headless --start " +
                 qtest::quoted(demo_start_dir()) + " --floppy " + qtest::quoted("A=" + floppy) +
                 " --hd " + qtest::quoted("C=" + (dir / "hd").string() + ",free=100M") +
                 " --launcher /bin/true --script script.txt");
  }
  void expect_installed() {
    for (const auto& [name, bytes] : folder_files(dir / "game"))
      EXPECT_EQ(read_file(dir / "hd" / "QEL" / name), bytes) << name;
  }
  // verify --hashes's digests of each disk's raw image, without the paths.
  std::vector<std::string> image_digests(const std::string& set) {
    auto r = shell(std::string(QDISKSET_EXE) + " verify --hashes " + set);
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = r.output.find(" image ", at)) != std::string::npos) {
      std::size_t end = r.output.find('\n', at);
      std::string line = r.output.substr(at, end - at);
      out.push_back(line.substr(line.rfind(": ") + 2));
      at = end;
    }
    return out;
  }
  std::string fingerprint() {
    return shell(
               "find . -path ./hd -prune -o -type f -print0 | LC_ALL=C sort -z | "
               "xargs -0 sha256sum")
        .output;
  }

  ScratchDir dir{"formats"};
};

TEST_F(DiskFormats, EachFormOfTheSetInstallsTheRawSetsFilesAndVerifiesAlike) {
  transcode("imd", "imd");
  transcode("tele", "td0");
  transcode("copyqm", "cqm");
  ASSERT_EQ(shell("cd raw && python3 -c \"import zipfile\n"
                  "with zipfile.ZipFile('../set.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                  "  [z.write('disk%d.img' % k, 'Game/disk%d.img' % k) for k in (1, 2, 3)]\n"
                  "import tarfile\n"
                  "with tarfile.open('../set.tar.gz', 'w:gz') as t:\n"
                  "  [t.add('disk%d.img' % k) for k in (3, 1, 2)]\"")
                .status,
            0);
  ASSERT_EQ(shell("7z a -bd set.7z ./imd/disk*.imd >/dev/null").status, 0);
  std::vector<std::string> raw = image_digests("raw");
  ASSERT_EQ(raw.size(), 3u);
  struct Form {
    std::string floppy, verify;
  } forms[] = {
      {"imd/disk1.imd", "imd/disk1.imd imd/disk2.imd imd/disk3.imd"},  // the rest by number
      {"td0", "td0"},                                                  // a set folder
      {"cqm/disk1.cqm,cqm/disk2.cqm,cqm/disk3.cqm", "cqm/disk1.cqm cqm/disk2.cqm cqm/disk3.cqm"},
      {"set.zip", "set.zip"},
      {"set.7z", "set.7z"},  // of ImageDisk images
      {"set.tar.gz", "set.tar.gz"},
  };
  std::string before = fingerprint();
  for (const Form& f : forms) {
    SCOPED_TRACE(f.floppy);
    auto r = install(f.floppy);
    EXPECT_EQ(r.status, 0) << r.output;
    expect_installed();
    EXPECT_EQ(image_digests(f.verify), raw);
  }
  EXPECT_EQ(fingerprint(), before);  // nothing written beside the sets, nothing changed
}

TEST_F(DiskFormats, AZipOfDiskFoldersInstallsAsTheFoldersDo) {
  ASSERT_EQ(shell(std::string(QDISKSET_EXE) + " build game folders").status, 0);
  ASSERT_EQ(shell("cd folders && python3 -c \"import zipfile, os\n"
                  "with zipfile.ZipFile('../folders.zip', 'w') as z:\n"
                  "  [z.write(os.path.join(d, f)) for d in ('disk3', 'disk1', 'disk2')"
                  " for f in os.listdir(d)]\"")
                .status,
            0);
  auto r = install("folders.zip");
  EXPECT_EQ(r.status, 0) << r.output;
  expect_installed();
}

TEST_F(DiskFormats, DamagedImagesAndABombAreRefusedInOneLine) {
  transcode("imd", "imd");
  transcode("tele", "td0");
  transcode("copyqm", "cqm");
  // ImageDisk: the first sector's record type is none the format has (after the comment's
  // end, the track's mode, cylinder, head, sector count, size and sector numbers); TeleDisk:
  // the file cut in half.
  std::vector<std::uint8_t> imd = read_file(dir / "imd" / "disk1.imd");
  std::size_t track = 0;
  while (imd[track] != 0x1a) ++track;
  ++track;
  ASSERT_EQ(imd[track + 2], 0);  // head 0, without cylinder or head maps
  imd[track + 5 + imd[track + 3]] = 0xff;
  write_file(dir / "bad.imd", imd);
  std::vector<std::uint8_t> td0 = read_file(dir / "td0" / "disk1.td0");
  td0.resize(td0.size() / 2);
  write_file(dir / "cut.td0", td0);
  // libdsk itself dies on a CopyQM image cut short: the program does not.
  std::vector<std::uint8_t> cqm = read_file(dir / "cqm" / "disk1.cqm");
  cqm.resize(200);
  write_file(dir / "cut.cqm", cqm);
  ASSERT_EQ(shell("python3 -c \"import zipfile\n"
                  "with zipfile.ZipFile('bomb.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                  "  with z.open('disk1.img', 'w') as f:\n"
                  "    [f.write(bytes(1 << 20)) for _ in range(256)]\"")
                .status,
            0);
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {
      {"bad.imd", "bad.imd: not a readable ImageDisk image"},
      {"cut.td0", "cut.td0: not a readable TeleDisk image (it ends too soon)"},
      {"cut.cqm", "cut.cqm: not a readable CopyQM image (its decoder failed on it)"},
      {"bomb.zip", "bomb.zip: disk1.img: 268435456 bytes, larger than a floppy could hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = install(c.file);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output.rfind("quorvex-setup: --floppy A=" + std::string(c.file) + ": " + c.says, 0),
              0u)
        << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    auto v = shell(std::string(QDISKSET_EXE) + " verify " + c.file);
    EXPECT_EQ(v.status, 2) << v.output;
  }
}

}  // namespace
