// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a 1.44 MB FAT12 floppy image with a flat root directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fat {

// The 1.44 MB floppy format.
inline constexpr std::uint32_t kSectorBytes = 512;
inline constexpr std::uint32_t kFloppySectors = 2880;
inline constexpr std::uint32_t kFloppyFatSectors = 9;
inline constexpr std::uint32_t kFloppyRootEntries = 224;
inline constexpr std::uint32_t kFloppyDataStartSector =
    1 + 2 * kFloppyFatSectors + kFloppyRootEntries * 32 / kSectorBytes;
inline constexpr std::uint32_t kFloppyClusters = kFloppySectors - kFloppyDataStartSector;  // 2847
inline constexpr std::uint32_t kFloppyImageBytes = kFloppySectors * kSectorBytes;

struct ImageFile {
  std::string name;  // DOS 8.3 name, upper case
  std::uint8_t attributes = 0x20;
  std::uint16_t dos_time = 0, dos_date = 0;
  std::vector<std::uint8_t> data;
};

// A complete image holding the files in its root directory, in the order given, after a
// volume label entry. Throws FormatError when they do not fit.
std::vector<std::uint8_t> write_floppy_image(const std::string& label,
                                             const std::vector<ImageFile>& files);

}  // namespace fat
