// SPDX-License-Identifier: GPL-2.0-or-later
// A FAT12/FAT16 image checked as a whole, for an archive: its root files and what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fat/directory_entry.h"

namespace fat {

struct RootFile {
  DirectoryEntry entry;
  std::vector<std::uint32_t> chain;  // the clusters that hold its bytes, by the first FAT
  bool sound = true;                 // its bytes can be read as DOS would read them
};

// Something wrong on an image: the file it concerns (empty for the disk as a whole).
struct ImageFault {
  std::string file;
  std::string text;
};

// An image read from memory and checked strictly: its size against its geometry, its FAT
// copies against each other, each root file's cluster chain to the file's size, and the
// stored names. An image whose boot sector, FATs or root directory cannot be used throws
// FormatError naming what is wrong (prefixed with where); every other fault is collected.
class CheckedImage {
 public:
  CheckedImage(std::vector<std::uint8_t> bytes, std::string where);
  // Files of the root directory in directory order (no directories, no volume label, no
  // entry whose stored name DOS could not have made).
  const std::vector<RootFile>& files() const { return files_; }
  const std::vector<ImageFault>& faults() const { return faults_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The file's bytes; throws FormatError for a file that is not sound.
  std::vector<std::uint8_t> read(const RootFile& file) const;

 private:
  std::uint32_t fat_entry(std::uint32_t copy, std::uint32_t cluster) const;
  void read_root(std::uint64_t root_start, std::uint32_t root_entries);
  void check_fat_copies();
  void follow_chains();
  std::uint64_t cluster_offset(std::uint32_t cluster) const;

  std::vector<std::uint8_t> bytes_;
  std::string where_;
  std::uint32_t bytes_per_sector_ = 0, sectors_per_cluster_ = 0;
  std::uint64_t fat_start_ = 0, fat_bytes_ = 0;
  std::uint32_t fats_ = 0;
  std::uint64_t data_start_sector_ = 0;
  std::uint32_t clusters_ = 0;
  int fat_bits_ = 12;
  bool fats_differ_ = false;
  std::vector<RootFile> files_;
  std::vector<ImageFault> faults_;
};

}  // namespace fat
