// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a 1.44 MB FAT12 floppy image with a flat root directory.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "dos_name.h"
#include "fat_image.h"
#include "tool_error.h"

namespace qdiskset {
namespace {

// Low byte first, as FAT structures store numbers. The caller makes sure that both bytes lie
// inside the buffer.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// Neighbouring entries share a byte, so the other one's half is preserved. Entry 3 begins at byte
// 4, whose low four bits belong to entry 2.
void set_fat12(std::vector<std::uint8_t>& b, std::size_t fat, std::uint32_t n, std::uint32_t v) {
  std::size_t at = fat + n * 3 / 2;
  if (n & 1) {
    b[at] = static_cast<std::uint8_t>((b[at] & 0x0F) | ((v << 4) & 0xF0));
    b[at + 1] = static_cast<std::uint8_t>(v >> 4);
  } else {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>((b[at + 1] & 0xF0) | ((v >> 8) & 0x0F));
  }
}

// The 11 bytes of a directory entry's name.
void put_name(std::vector<std::uint8_t>& b, std::size_t at, const std::string& name, bool label) {
  std::memset(&b[at], ' ', 11);
  // A label fills all 11 bytes as one run, while a file name is split at its first dot into 8 and
  // 3. Longer parts are cut.
  if (label) {
    std::memcpy(&b[at], name.data(), std::min<std::size_t>(name.size(), 11));
    return;
  }
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::memcpy(&b[at], base.data(), std::min<std::size_t>(base.size(), 8));
  std::memcpy(&b[at + 8], ext.data(), std::min<std::size_t>(ext.size(), 3));
  // A first byte E5h marks a deleted entry; a name that starts with it (a Big5 lead byte)
  // is stored with 05h in its place.
  if (b[at] == 0xE5) b[at] = 0x05;
}

// A 32-bit FNV-1a hash over names and contents in order. Attributes and dates do not enter into
// it.
std::uint32_t checksum(const std::vector<ImageFile>& files) {
  std::uint32_t h = 2166136261u;
  for (const auto& f : files) {
    for (char c : f.name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    for (std::uint8_t c : f.data) h = (h ^ c) * 16777619u;
  }
  return h;
}

}  // namespace

std::vector<std::uint8_t> write_floppy_image(const std::string& label,
                                             const std::vector<ImageFile>& files) {
  // The volume label takes one of the 224 slots, which leaves 223 for files.
  if (files.size() + 1 > kRootEntries)
    throw ToolError("too many files for one floppy's root directory (" +
                    std::to_string(files.size()) + ")");
  // Starting from zeros leaves unused FAT entries free and ends the root directory after the last
  // slot written.
  std::vector<std::uint8_t> b(kFloppyImageBytes, 0);
  // Boot sector with the BIOS parameter block of a 1.44 MB disk.
  const std::uint8_t jump[3] = {0xEB, 0x3C, 0x90};
  std::memcpy(&b[0], jump, 3);
  std::memcpy(&b[3], "QUORVEX ", 8);
  put16(b, 11, kSectorBytes);
  b[13] = 1;        // sectors per cluster
  put16(b, 14, 1);  // reserved sectors
  b[16] = 2;        // FATs
  put16(b, 17, kRootEntries);
  put16(b, 19, kFloppySectors);
  b[21] = 0xF0;  // media descriptor
  put16(b, 22, kFatSectors);
  put16(b, 24, 18);  // sectors per track
  put16(b, 26, 2);   // heads
  b[36] = 0x00;      // drive number
  b[38] = 0x29;      // extended boot signature
  // The volume serial number comes from the files and not from the clock, so the same input gives
  // the same image.
  put32(b, 39, checksum(files));
  std::string padded_label = ascii_upper(label).substr(0, 11);
  padded_label.resize(11, ' ');
  std::memcpy(&b[43], padded_label.data(), 11);
  std::memcpy(&b[54], "FAT12   ", 8);
  b[62] = 0xF4;  // hlt: the disk is not bootable
  b[510] = 0x55;
  b[511] = 0xAA;

  // The first FAT starts at byte 512, the second at 5120 and the root directory at 9728.
  const std::size_t fat1 = kSectorBytes;
  const std::size_t fat2 = fat1 + kFatSectors * kSectorBytes;
  const std::size_t root = fat2 + kFatSectors * kSectorBytes;
  // Entries 0 and 1 belong to no cluster. The first repeats the media byte F0h in its low bits.
  set_fat12(b, fat1, 0, 0xFF0);
  set_fat12(b, fat1, 1, 0xFFF);

  std::size_t slot = root;
  put_name(b, slot, padded_label, true);
  b[slot + 11] = 0x08;
  slot += 32;

  std::uint32_t cluster = 2;
  for (const auto& f : files) {
    std::uint32_t need =
        static_cast<std::uint32_t>((f.data.size() + kSectorBytes - 1) / kSectorBytes);
    // Checked before anything of this file is written; cluster - 2 is the number of clusters
    // already used.
    if (cluster - 2 + need > kFloppyClusters)
      throw ToolError("the files do not fit on a 1.44 MB floppy (at " + shown(f.name) + ")");
    put_name(b, slot, f.name, false);
    b[slot + 11] = f.attributes;
    put16(b, slot + 22, f.dos_time);
    put16(b, slot + 24, f.dos_date);
    put16(b, slot + 18, f.dos_date);  // last access date
    // An empty file owns no cluster and records 0 as its first.
    put16(b, slot + 26, need ? cluster : 0);
    put32(b, slot + 28, static_cast<std::uint32_t>(f.data.size()));
    slot += 32;
    // Files lie in consecutive clusters. 1200 bytes from cluster 2 give the links 2 to 3 and 3 to
    // 4, with FFFh in entry 4.
    for (std::uint32_t k = 0; k < need; ++k)
      set_fat12(b, fat1, cluster + k, k + 1 == need ? 0xFFF : cluster + k + 1);
    // On a full disk the offset for an empty file would lie just past the image, so it must not be
    // formed.
    if (need) {
      std::memcpy(&b[(kDataStartSector + cluster - 2) * kSectorBytes], f.data.data(),
                  f.data.size());
    }
    cluster += need;
  }
  // Copied once all chains are set, so the two FATs are identical.
  std::memcpy(&b[fat2], &b[fat1], kFatSectors * kSectorBytes);
  return b;
}

// Seven bits of years since 1980, four of month, five of day: 17 May 2024 is 58B1h. Earlier times
// become 1 January 1980; later than 2107, just the year is clamped.
std::uint16_t dos_date_of(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) return (0 << 9) | (1 << 5) | 1;
  if (year > 2107) year = 2107;
  return static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

std::uint16_t dos_time_of(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Midnight goes with the 1 January 1980 that dos_date_of gives for such times.
  if (tm.tm_year + 1900 < 1980) return 0;
  // Seconds are stored in steps of two, so 13:45:31 becomes 6DAFh and reads back as 13:45:30.
  return static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace qdiskset
