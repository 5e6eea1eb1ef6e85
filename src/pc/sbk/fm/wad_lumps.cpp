// SPDX-License-Identifier: GPL-2.0-or-later
// Finding a lump in a WAD: "IWAD" or "PWAD", the lump count and the directory's offset
// (little-endian), and a directory of 16-byte entries: offset, size, name of 8 bytes padded
// with zeros.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/sbk/fm/bank_formats.h"

namespace pc::sbk {
namespace {

constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kNameBytes = 8;
constexpr std::uint32_t kMaxLumps = 1u << 20;

std::uint32_t u32le(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool is_wad(const std::uint8_t* header, std::size_t size) {
  return size >= 4 && (std::memcmp(header, "IWAD", 4) == 0 || std::memcmp(header, "PWAD", 4) == 0);
}

bool find_wad_lump(const std::uint8_t* header, std::uint64_t file_size, const ReadAt& read,
                   const char* name, std::uint64_t* offset, std::uint32_t* size,
                   std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (file_size < kWadHeaderBytes) return fail("WAD cut short in its header");
  std::uint32_t lumps = u32le(header + 4), directory = u32le(header + 8);
  if (lumps > kMaxLumps) return fail("WAD claims " + std::to_string(lumps) + " lumps");
  if (directory > file_size || file_size - directory < std::uint64_t{lumps} * kEntryBytes)
    return fail("WAD directory lies outside the file");
  char wanted[kNameBytes] = {};
  std::memcpy(wanted, name, std::min(std::strlen(name), kNameBytes));
  // The last lump of a name is the one that counts, as in every WAD reader.
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(lumps) * kEntryBytes);
  if (!entries.empty() && !read(directory, entries.size(), entries.data()))
    return fail("WAD directory cannot be read");
  for (std::size_t i = lumps; i-- > 0;) {
    const std::uint8_t* e = entries.data() + i * kEntryBytes;
    if (std::memcmp(e + 8, wanted, kNameBytes) != 0) continue;
    std::uint32_t at = u32le(e), length = u32le(e + 4);
    if (at > file_size || file_size - at < length)
      return fail(std::string("WAD lump ") + name + " lies outside the file");
    *offset = at;
    *size = length;
    return true;
  }
  return fail(std::string("WAD without a ") + name + " lump");
}

}  // namespace pc::sbk
