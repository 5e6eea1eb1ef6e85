// SPDX-License-Identifier: GPL-2.0-or-later
// A FAT12/FAT16 volume read as DOS reads it: lenient, every bound checked, never changed.
#pragma once

#include <cstdint>
#include <vector>

#include "fat/directory_entry.h"

namespace fat {

class Volume {
 public:
  explicit Volume(std::vector<std::uint8_t> bytes);

  // False when the boot sector does not describe a FAT12/FAT16 volume that fits its own
  // numbers; every operation then fails.
  bool valid() const { return valid_; }
  std::uint32_t bytes_per_sector() const { return bytes_per_sector_; }
  std::uint32_t sectors_per_cluster() const { return sectors_per_cluster_; }
  // The data clusters, no more than the FAT can describe.
  std::uint32_t cluster_count() const { return cluster_count_; }
  std::uint32_t cluster_bytes() const { return bytes_per_sector_ * sectors_per_cluster_; }

  // The clusters of a chain from first, in order; false when it loops, leaves the disk or
  // meets a free or bad cluster before its end.
  bool chain(std::uint32_t first, std::vector<std::uint32_t>* out) const;
  // The entries of the root (cluster 0) or of the directory starting at a cluster, up to the
  // end mark, without deleted and long-name entries and names DOS could not have made.
  // False when the directory cannot be read.
  bool read_directory(std::uint32_t first_cluster, std::vector<DirectoryEntry>* out) const;
  // count bytes of a cluster from offset (within the cluster); false when outside the image.
  bool read_cluster(std::uint32_t cluster, std::uint32_t offset, void* out,
                    std::uint32_t count) const;
  std::uint32_t free_clusters() const;

 private:
  bool read_fat(std::uint32_t cluster, std::uint32_t* value) const;
  bool bytes_at(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  void parse_entries(const std::uint8_t* data, std::size_t count, std::vector<DirectoryEntry>* out,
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

}  // namespace fat
