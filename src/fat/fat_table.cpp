// SPDX-License-Identifier: GPL-2.0-or-later
// Entries of a file allocation table.
#include "fat/fat_table.h"

#include "fat/bytes.h"

namespace fat {

// Finds a cluster's entry by its byte offset and reads or replaces its value. Two 12-bit entries
// share three bytes, so an even cluster owns the low 12 bits of its byte pair and an odd one the
// high 12.
bool read_fat_entry(const std::uint8_t* image, std::size_t image_size, std::uint64_t fat_start,
                    std::uint64_t fat_bytes, int fat_bits, std::uint32_t cluster,
                    std::uint32_t* value) {
  const std::uint64_t at =
      fat_start + (fat_bits == 12 ? cluster + cluster / 2 : cluster * std::uint64_t{2});
  if (at + 2 > fat_start + fat_bytes || at + 2 > image_size) return false;
  std::uint32_t v = get16(image, static_cast<std::size_t>(at));
  if (fat_bits == 12) v = (cluster & 1) ? v >> 4 : v & 0x0FFF;
  *value = v;
  return true;
}

// Cluster 3 starts at byte 4 and keeps that byte's low half for cluster 2. No bound is checked
// here: both bytes must exist.
void write_fat12_entry(std::uint8_t* fat, std::uint32_t cluster, std::uint32_t value) {
  std::uint8_t* p = fat + cluster * 3 / 2;
  if (cluster & 1) {
    p[0] = static_cast<std::uint8_t>((p[0] & 0x0F) | ((value << 4) & 0xF0));
    p[1] = static_cast<std::uint8_t>(value >> 4);
  } else {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>((p[1] & 0xF0) | ((value >> 8) & 0x0F));
  }
}

}  // namespace fat
