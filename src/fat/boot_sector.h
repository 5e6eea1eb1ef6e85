// SPDX-License-Identifier: GPL-2.0-or-later
// The boot sector of a FAT12/FAT16 volume and the layout its numbers give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fat {

// The BIOS parameter block's numbers as stored (the 32-bit sector count where the 16-bit
// one is 0).
struct BootSector {
  std::uint32_t bytes_per_sector = 0, sectors_per_cluster = 0, reserved_sectors = 0;
  std::uint32_t fat_count = 0, root_entries = 0, total_sectors = 0, sectors_per_fat = 0;
};

// Where the parts of the volume lie, in bytes from the image's start.
struct Layout {
  BootSector boot;
  std::uint64_t fat_start = 0, fat_bytes = 0;  // the first FAT; copies follow it
  std::uint64_t root_start = 0;
  std::uint64_t data_start_sector = 0, data_start = 0;  // cluster 2
  std::uint64_t total_bytes = 0;                        // as the boot sector gives it
  std::uint64_t clusters = 0;  // by the sector count; more than FAT16 holds is FAT32
  int fat_bits = 12;

  std::uint64_t cluster_bytes() const {
    return std::uint64_t{boot.bytes_per_sector} * boot.sectors_per_cluster;
  }
  // The entries one FAT has room for, the two reserved ones included.
  std::uint64_t fat_entries() const { return fat_bytes * 8 / static_cast<unsigned>(fat_bits); }
};

// The layout of the image's boot sector; empty, or why it describes no FAT volume: too
// short, a sector or cluster size no FAT has, no FAT or root directory, or fewer sectors
// than its own FATs and root directory. The cluster count is left to the caller to judge.
std::string read_layout(const std::uint8_t* image, std::size_t size, Layout* out);

}  // namespace fat
