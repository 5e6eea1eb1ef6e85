// SPDX-License-Identifier: GPL-2.0-or-later
// 1.44 MB FAT12 floppy images: writing a flat root directory, reading FAT12/16 root files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qdiskset {

// The 1.44 MB floppy format.
inline constexpr std::uint32_t kSectorBytes = 512;
inline constexpr std::uint32_t kFloppySectors = 2880;
inline constexpr std::uint32_t kFatSectors = 9;
inline constexpr std::uint32_t kRootEntries = 224;
inline constexpr std::uint32_t kDataStartSector = 1 + 2 * kFatSectors + kRootEntries * 32 / 512;
inline constexpr std::uint32_t kFloppyClusters = kFloppySectors - kDataStartSector;  // 2847
inline constexpr std::uint32_t kFloppyImageBytes = kFloppySectors * kSectorBytes;

struct ImageFile {
  std::string name;  // DOS 8.3 name, upper case
  std::uint8_t attributes = 0x20;
  std::uint16_t dos_time = 0, dos_date = 0;
  std::vector<std::uint8_t> data;
};

// A complete image holding the files in its root directory, in the order given, after a
// volume label entry. Throws ToolError when they do not fit.
std::vector<std::uint8_t> write_floppy_image(const std::string& label,
                                             const std::vector<ImageFile>& files);

struct RootEntry {
  std::string name;  // "BASE.EXT" as stored, or "BASE"
  std::uint8_t attributes;
  std::uint32_t size;
  std::uint32_t first_cluster;
  std::vector<std::uint32_t> chain;  // the clusters that hold its bytes, by the first FAT
  bool sound = true;                 // its bytes can be read as DOS would read them
};

// Something wrong on an image: the file it concerns (empty for the disk as a whole).
struct ImageFault {
  std::string file;
  std::string text;
};

// A FAT12 or FAT16 image read from memory, checked as a whole: its size against its
// geometry, its FAT copies against each other, each root file's cluster chain to the file's
// size, and the stored names. An image whose boot sector, FATs or root directory cannot be
// used throws ToolError naming what is wrong; every other fault is collected.
class FatImage {
 public:
  FatImage(std::vector<std::uint8_t> bytes, std::string where);
  // Files of the root directory in directory order (no directories, no volume label, no
  // entry whose stored name DOS could not have made).
  const std::vector<RootEntry>& files() const { return files_; }
  const std::vector<ImageFault>& faults() const { return faults_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The file's bytes; throws ToolError for a file that is not sound.
  std::vector<std::uint8_t> read(const RootEntry& entry) const;

 private:
  std::uint32_t fat_entry(std::uint32_t fat, std::uint32_t cluster) const;
  void check_fat_copies();
  void follow_chains();
  std::uint64_t cluster_offset(std::uint32_t cluster) const;

  std::vector<std::uint8_t> bytes_;
  std::string where_;
  std::uint32_t bytes_per_sector_ = 0, sectors_per_cluster_ = 0, fat_start_ = 0;
  std::uint32_t fats_ = 0, fat_bytes_ = 0;
  std::uint32_t data_start_ = 0, clusters_ = 0;
  bool fat16_ = false;
  bool fats_differ_ = false;
  std::vector<RootEntry> files_;
  std::vector<ImageFault> faults_;
};

// DOS date and time words of a host time (seconds since 1970, local time), clamped to 1980..2107.
std::uint16_t dos_date_of(long long unix_seconds);
std::uint16_t dos_time_of(long long unix_seconds);

}  // namespace qdiskset
