// SPDX-License-Identifier: GPL-2.0-or-later
// A written floppy image read back by the lenient reader and by the strict check alike.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fat/checked_image.h"
#include "fat/floppy_image.h"
#include "fat/format_error.h"
#include "fat/layout.h"
#include "fat/volume.h"

namespace fat {
namespace {

// The bytes wrap at 256. At the same offset two files differ by the difference of their seeds, so
// data taken from the wrong file shows up.
std::vector<std::uint8_t> pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return v;
}

// Built once and returned by reference, so every call sees the same list. The sizes cover the
// cluster edges: 10 bytes use part of one sector, 512 fill exactly one, 1500 need three and the
// empty file needs none.
const std::vector<ImageFile>& files() {
  static const std::vector<ImageFile> f = {
      {"INSTALL.DAT", kArchive, 0x6A5F, 0x2A21, pattern(10, 1)},
      {"\xE5\x40.TXT", kArchive | kReadOnly, 0x0001, 0x0021, pattern(512, 2)},  // stored 05h
      {"BIG.BIN", kArchive, 0xBF7D, 0xFF9F, pattern(1500, 3)},
      {"EMPTY.TXT", kArchive, 0, 0x0021, {}},
  };
  return f;
}

std::vector<std::uint8_t> read_through(const Volume& v, const DirectoryEntry& e) {
  std::vector<std::uint32_t> clusters;
  // An empty file has no data to follow, so this returns before its first cluster is used.
  if (e.size == 0) return {};
  EXPECT_TRUE(v.chain(e.first_cluster, &clusters)) << e.name;
  std::vector<std::uint8_t> out(clusters.size() * v.cluster_bytes());
  for (std::size_t i = 0; i < clusters.size(); ++i)
    EXPECT_TRUE(v.read_cluster(clusters[i], 0, &out[i * v.cluster_bytes()], v.cluster_bytes()));
  // Whole clusters are read, then the slack is cut off: 1500 bytes arrive as 3 * 512 = 1536 and
  // lose the last 36.
  out.resize(e.size);
  return out;
}

TEST(FloppyImage, BothReadersSeeTheFilesTheirDatesAndTheirBytes) {
  const std::vector<std::uint8_t> image = write_floppy_image("disk1", files());
  ASSERT_EQ(image.size(), kFloppyImageBytes);
  // The root directory follows one boot sector and two copies of the FAT.
  const std::size_t root_at = (1 + 2 * kFloppyFatSectors) * kSectorBytes;
  // In a directory a first byte of E5h marks a deleted entry, so a name that really starts with
  // E5h has to be stored with another byte there.
  EXPECT_EQ(image[root_at + 2 * kEntryBytes], kStoredE5);  // after the label and INSTALL.DAT

  Volume volume(image);
  ASSERT_TRUE(volume.valid());
  EXPECT_EQ(volume.cluster_count(), kFloppyClusters);
  // One cluster each for the 10-byte and 512-byte files and three for the 1500-byte one; the label
  // and the empty file take none.
  EXPECT_EQ(volume.free_clusters(), kFloppyClusters - 1 - 1 - 3);
  std::vector<DirectoryEntry> root;
  ASSERT_TRUE(volume.read_directory(0, &root));
  // The lenient reader lists the label as entry 0, while the checked reader's file list leaves it
  // out. That is why file i is root[i + 1] below but checked.files()[i].
  ASSERT_EQ(root.size(), files().size() + 1);
  EXPECT_EQ(root[0].name, "DISK1");
  EXPECT_EQ(root[0].attributes, kLabel);

  CheckedImage checked(image, "disk1.img");
  EXPECT_TRUE(checked.faults().empty());
  ASSERT_EQ(checked.files().size(), files().size());

  for (std::size_t i = 0; i < files().size(); ++i) {
    const ImageFile& want = files()[i];
    for (const DirectoryEntry* e :
         std::initializer_list<const DirectoryEntry*>{&root[i + 1], &checked.files()[i].entry}) {
      EXPECT_EQ(e->name, want.name);
      EXPECT_EQ(e->attributes, want.attributes) << want.name;
      EXPECT_EQ(e->time, want.dos_time) << want.name;
      EXPECT_EQ(e->date, want.dos_date) << want.name;
      EXPECT_EQ(e->size, want.data.size()) << want.name;
    }
    EXPECT_EQ(read_through(volume, root[i + 1]), want.data) << want.name;
    EXPECT_EQ(checked.read(checked.files()[i]), want.data) << want.name;
  }
}

TEST(FloppyImage, FilesThatDoNotFitAreRefused) {
  // As many files as the root has entries is one too many, because the volume label takes an entry
  // as well.
  std::vector<ImageFile> many(kFloppyRootEntries, ImageFile{"A.TXT", kArchive, 0, 0, {1}});
  EXPECT_THROW(write_floppy_image("x", many), FormatError);
  // 1457665 is 2847 * 512 + 1, one byte more than the data area of a 1.44 MB floppy holds.
  std::vector<ImageFile> big = {{"HUGE.BIN", kArchive, 0, 0, std::vector<std::uint8_t>(1457665)}};
  try {
    write_floppy_image("x", big);
    ADD_FAILURE() << "a file beyond the floppy was written";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("HUGE.BIN"), std::string::npos) << e.what();
  }
  // Cutting the same file to the last byte that fits shows that the limit itself is still
  // accepted.
  big[0].data.resize(kFloppyClusters * kSectorBytes);  // exactly full
  EXPECT_EQ(CheckedImage(write_floppy_image("x", big), "full").faults().size(), 0u);
}

}  // namespace
}  // namespace fat
