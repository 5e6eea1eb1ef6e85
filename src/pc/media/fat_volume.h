// SPDX-License-Identifier: GPL-2.0-or-later
// The on-disk structures of a FAT12/FAT16 volume, read field by field with bounds checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/media/medium.h"

namespace pc {

// A directory entry as stored, with where its data starts.
struct FatEntry {
  DirEntry entry;
  std::uint32_t first_cluster = 0;
};

class FatVolume {
 public:
  static constexpr std::size_t kBootSectorBytes = 512;
  static constexpr std::size_t kEntryBytes = 32;

  explicit FatVolume(std::vector<std::uint8_t> bytes);

  // False when the boot sector does not describe a FAT12/FAT16 volume that fits its own
  // numbers; every operation is then a general failure.
  bool valid() const { return valid_; }
  std::uint32_t bytes_per_sector() const { return bytes_per_sector_; }
  std::uint32_t sectors_per_cluster() const { return sectors_per_cluster_; }
  std::uint32_t cluster_count() const { return cluster_count_; }
  std::uint32_t cluster_bytes() const { return bytes_per_sector_ * sectors_per_cluster_; }

  // The clusters of a chain from first, in order; kGeneralFailure when it loops, leaves the
  // disk or meets a free or bad cluster before its end.
  std::uint16_t chain(std::uint32_t first, std::vector<std::uint32_t>* out) const;
  // The entries of the root (cluster 0) or of the directory starting at a cluster, without
  // deleted and long-name entries and names DOS could not have made, up to the end mark.
  std::uint16_t read_directory(std::uint32_t first_cluster, std::vector<FatEntry>* out) const;
  // count bytes of a cluster from offset (within the cluster); false when outside the image.
  bool read_cluster(std::uint32_t cluster, std::uint32_t offset, void* out,
                    std::uint32_t count) const;
  std::uint32_t free_clusters() const;

 private:
  bool read_fat(std::uint32_t cluster, std::uint32_t* value) const;
  bool bytes_at(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  void parse_entries(const std::uint8_t* data, std::size_t count, std::vector<FatEntry>* out,
                     bool* ended) const;

  std::vector<std::uint8_t> bytes_;
  bool valid_ = false;
  std::uint32_t bytes_per_sector_ = 0, sectors_per_cluster_ = 0;
  std::uint32_t fat_start_ = 0, fat_bytes_ = 0;  // in bytes from the image's start
  std::uint32_t root_start_ = 0, root_entries_ = 0;
  std::uint32_t data_start_ = 0;  // byte offset of cluster 2
  std::uint32_t cluster_count_ = 0;
  int fat_bits_ = 12;
};

}  // namespace pc
