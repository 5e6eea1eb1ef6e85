// SPDX-License-Identifier: GPL-2.0-or-later
// Entries of a file allocation table: 12 bits packed in pairs, or 16 bits each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fat {

// The value of a cluster's entry in the FAT of fat_bytes bytes at fat_start; false when the
// entry lies outside that FAT or outside the image.
bool read_fat_entry(const std::uint8_t* image, std::size_t image_size, std::uint64_t fat_start,
                    std::uint64_t fat_bytes, int fat_bits, std::uint32_t cluster,
                    std::uint32_t* value);

// Sets a FAT12 entry, keeping the half byte it shares with its neighbour.
void write_fat12_entry(std::uint8_t* fat, std::uint32_t cluster, std::uint32_t value);

}  // namespace fat
