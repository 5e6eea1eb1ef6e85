// SPDX-License-Identifier: GPL-2.0-or-later
// Formats by their signatures.
#include "images/format.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "fat/boot_sector.h"

namespace images {
namespace {

// The size test comes first, so memcmp never reads past a short head. The length is passed
// explicitly because a signature may hold a zero byte, where strlen would stop.
bool starts(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(head, magic, n) == 0;
}

constexpr std::size_t kTarMagicAt = 257;

}  // namespace

// The first match wins. The FAT check comes last, as it parses boot sector fields instead of
// comparing a fixed signature.
Format format_of(const std::uint8_t* head, std::size_t size) {
  if (starts(head, size, "IMD ", 4)) return Format::kImageDisk;
  // "TD" for plain TeleDisk images, "td" for those with advanced compression; then the
  // volume sequence, which is 0 for the first (and every single-volume) image.
  if ((starts(head, size, "TD", 2) || starts(head, size, "td", 2)) && size > 2 && head[2] == 0)
    return Format::kTeleDisk;
  if (starts(head, size, "CQ\x14", 3)) return Format::kCopyQm;
  if (starts(head, size, "ACT Apricot disk image\x1a\x04", 24)) return Format::kApriDisk;
  if (starts(head, size, "MV - CPC", 8)) return Format::kCpcDsk;
  if (starts(head, size, "EXTENDED CPC DSK", 16)) return Format::kCpcExtendedDsk;
  // The second signature is the end-of-directory record, with which a zip holding no members
  // begins.
  if (starts(head, size, "PK\x03\x04", 4) || starts(head, size, "PK\x05\x06", 4))
    return Format::kZip;
  if (starts(head, size, "7z\xbc\xaf\x27\x1c", 6)) return Format::kSevenZip;
  // The xz signature is split into two literals because \xfd7 would be read as one hex escape; its
  // sixth byte is the written \0.
  if (starts(head, size, "\x1f\x8b", 2) || starts(head, size, "BZh", 3) ||
      starts(head, size,
             "\xfd"
             "7zXZ\0",
             6) ||
      starts(head, size, "\x28\xb5\x2f\xfd", 4))
    return Format::kCompressed;
  // Needs 262 bytes (257 + 5), so a shorter head is never taken for a tar.
  if (size >= kTarMagicAt + 5 && std::memcmp(head + kTarMagicAt, "ustar", 5) == 0)
    return Format::kTar;
  fat::Layout layout;
  if (fat::read_layout(head, size, &layout).empty()) return Format::kRawFat;
  return Format::kUnknown;
}

Format format_of_file(const std::filesystem::path& path) {
  std::error_code ec;
  // With ec, a missing or unreachable path gives false here instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return Format::kUnknown;  // never a FIFO
  std::ifstream in(path, std::ios::binary);
  std::uint8_t head[kHeadBytes] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // A file shorter than the buffer sets the stream's fail state, yet gcount still tells how many
  // bytes arrived; it is 0 when the open failed.
  return format_of(head, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
}

// Both range tests rest on the order of the enumerators in Format: a new floppy format must stand
// between these two, and whatever follows kZip counts as an archive.
bool is_encoded_floppy(Format f) {
  return f >= Format::kImageDisk && f <= Format::kCpcExtendedDsk;
}
bool is_archive(Format f) {
  return f >= Format::kZip;
}

const char* format_name(Format f) {
  switch (f) {
    case Format::kRawFat:
      return "raw image";
    case Format::kImageDisk:
      return "ImageDisk";
    case Format::kTeleDisk:
      return "TeleDisk";
    case Format::kCopyQm:
      return "CopyQM";
    case Format::kApriDisk:
      return "ApriDisk";
    case Format::kCpcDsk:
      return "CPCEMU DSK";
    case Format::kCpcExtendedDsk:
      return "extended CPCEMU DSK";
    case Format::kZip:
      return "zip";
    case Format::kSevenZip:
      return "7z";
    case Format::kTar:
      return "tar";
    case Format::kCompressed:
      return "compressed tar";
    case Format::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace images
