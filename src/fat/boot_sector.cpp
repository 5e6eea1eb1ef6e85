// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the BIOS parameter block field by field.
#include "fat/boot_sector.h"

#include "fat/bytes.h"
#include "fat/layout.h"

namespace fat {
namespace {

bool is_sector_size(std::uint32_t bytes) {
  return bytes == 512 || bytes == 1024 || bytes == 2048 || bytes == 4096;
}

}  // namespace

std::string read_layout(const std::uint8_t* image, std::size_t size, Layout* out) {
  if (size < kBootSectorBytes) return "too short for a disk image";
  BootSector b;
  b.bytes_per_sector = get16(image, kBytesPerSector);
  b.sectors_per_cluster = image[kSectorsPerCluster];
  b.reserved_sectors = get16(image, kReservedSectors);
  b.fat_count = image[kFatCount];
  b.root_entries = get16(image, kRootEntryCount);
  b.total_sectors = get16(image, kTotalSectors16);
  if (b.total_sectors == 0) b.total_sectors = get32(image, kTotalSectors32);
  b.sectors_per_fat = get16(image, kSectorsPerFat);
  if (!is_sector_size(b.bytes_per_sector))
    return "not a FAT disk image (bytes per sector " + std::to_string(b.bytes_per_sector) + ")";
  const std::uint32_t spc = b.sectors_per_cluster;
  // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0 and passes, 6 & 5 is
  // 4 and is refused.
  if (spc == 0 || (spc & (spc - 1)) != 0)
    return "not a FAT disk image (sectors per cluster " + std::to_string(spc) + ")";
  if (b.reserved_sectors == 0 || b.fat_count == 0 || b.sectors_per_fat == 0 || b.root_entries == 0)
    return "not a FAT12/FAT16 disk image (its boot sector lacks a FAT or a root directory)";
  // The sums from here on are done in 64 bits, since a 32-bit sector count times the sector size
  // can exceed 32 bits.
  const std::uint64_t bps = b.bytes_per_sector;
  // Rounded up to whole sectors: 100 entries of 32 bytes are 3200 bytes, which take 7 sectors of
  // 512.
  const std::uint64_t root_sectors = (b.root_entries * std::uint64_t{kEntryBytes} + bps - 1) / bps;
  const std::uint64_t root_sector =
      b.reserved_sectors + std::uint64_t{b.fat_count} * b.sectors_per_fat;
  Layout l;
  l.boot = b;
  l.data_start_sector = root_sector + root_sectors;
  // This has to come before the cluster count below, whose unsigned subtraction would wrap.
  // Equality passes and gives a volume of 0 clusters.
  if (l.data_start_sector > b.total_sectors)
    return "its boot sector gives a disk smaller than its own directory";
  l.fat_start = b.reserved_sectors * bps;
  l.fat_bytes = b.sectors_per_fat * bps;
  l.root_start = root_sector * bps;
  l.data_start = l.data_start_sector * bps;
  l.total_bytes = b.total_sectors * bps;
  // Sectors at the end that do not fill a cluster are dropped by the division.
  l.clusters = (b.total_sectors - l.data_start_sector) / spc;
  // The cluster count alone decides the FAT width; no type text in the boot sector is consulted.
  l.fat_bits = l.clusters <= kMaxFat12Clusters ? 12 : 16;
  *out = l;
  // The caller's layout is written only on this path; each refusal above leaves it untouched.
  return {};
}

}  // namespace fat
