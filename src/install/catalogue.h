// SPDX-License-Identifier: GPL-2.0-or-later
// The disk catalogue of an install set (diskN.inf) and the names of its volume files.
#pragma once

#include <cstddef>
#include <cstdint>

// Layout of a catalogue: a header of three 16-bit words, then one 8-byte row per volume file.
inline constexpr int kCatalogueBytes = 2048;  // the reader loads at most this much
inline constexpr int kCatFileCount = 0;       // signed 16 bits: rows on this disk
inline constexpr int kCatSplitMark = 4;       // 16 bits: 255 when the last file continues
inline constexpr int kCatRows = 6;            // first row
inline constexpr int kCatRowBytes = 8;
inline constexpr int kRowExt = 0;   // 3 bytes: destination extension, '.' bytes are filler
inline constexpr int kRowSize = 4;  // unsigned 32 bits: size of the volume file
inline constexpr int kExtBytes = 3;
inline constexpr int kSplitContinues = 255;
inline constexpr int kMaxRows = (kCatalogueBytes - kCatRows) / kCatRowBytes;  // 255

// A catalogue buffer: the bytes read, the rest zero. Fields are read at their offsets.
struct DiskCatalogue {
  std::uint8_t bytes[kCatalogueBytes];
  int length;  // bytes actually read, 0..2048
};

// Loads up to 2048 bytes into the catalogue; bytes beyond length are zero.
void CatalogueLoad(DiskCatalogue* cat, const void* data, std::size_t length);

int CatalogueFileCount(const DiskCatalogue* cat);  // as stored, may be 0 or below
bool CatalogueSplits(const DiskCatalogue* cat);    // SplitMark is exactly 255
std::uint32_t CatalogueSize(const DiskCatalogue* cat, int row);
const std::uint8_t* CatalogueExt(const DiskCatalogue* cat, int row);

// Rows to copy from this disk: 0 when FileCount is 0 or below, -1 when the rows would lie
// beyond the 2048 bytes or beyond the bytes read (a faulty disk).
int CatalogueRows(const DiskCatalogue* cat);

// "%03d" of a volume number into out (4 bytes); false for a number outside 0..999, which no
// volume file can carry.
bool VolumeDigits(char* out, int volume_no);

// The destination file name of a volume file: name with its last three characters replaced
// by the row's Ext bytes, each '.' byte skipped and a zero byte ending them. out needs
// strlen(found) + 1 bytes.
void VolumeTarget(char* out, const char* found, const std::uint8_t* ext);

// Little-endian fields.
inline std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
