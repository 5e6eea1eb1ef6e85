// SPDX-License-Identifier: GPL-2.0-or-later
// What a file holds, found from its first bytes, never from its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace images {

enum class Format {
  kUnknown,
  kRawFat,  // sectors as they are, beginning with a FAT boot sector
  // Floppy image formats libdsk decodes.
  kImageDisk,
  kTeleDisk,
  kCopyQm,
  kApriDisk,
  kCpcDsk,
  kCpcExtendedDsk,
  // Archives libarchive reads.
  kZip,
  kSevenZip,
  kTar,
  kCompressed,  // gzip, bzip2, xz or zstd: a compressed tar
};

// head is the file's first bytes (at least kHeadBytes of them when the file has that many).
inline constexpr std::size_t kHeadBytes = 512;
Format format_of(const std::uint8_t* head, std::size_t size);
// The format of a host file from its first bytes; kUnknown when it cannot be read.
Format format_of_file(const std::filesystem::path& path);

bool is_encoded_floppy(Format f);
bool is_archive(Format f);
// "ImageDisk", "TeleDisk", "zip" ...
const char* format_name(Format f);

}  // namespace images
