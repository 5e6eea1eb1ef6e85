// SPDX-License-Identifier: GPL-2.0-or-later
// The readers of each bank format, for fm_bank.cpp: GENMIDI lumps, WOPL banks, and finding
// a lump in a WAD without reading the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/sbk/fm/fm_bank.h"

namespace pc::sbk {

inline constexpr char kGenmidiMagic[8] = {'#', 'O', 'P', 'L', '_', 'I', 'I', '#'};
inline constexpr char kWoplMagic[11] = {'W', 'O', 'P', 'L', '3', '-', 'B', 'A', 'N', 'K', '\0'};
inline constexpr std::size_t kWadHeaderBytes = 12;

// Reads size bytes at offset into out; false when they are not all there.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, std::uint8_t* out)>;

bool read_genmidi(const std::uint8_t* data, std::size_t size, FmBank* bank, std::string* error);
bool read_wopl(const std::uint8_t* data, std::size_t size, FmBank* bank, std::string* error);

// "IWAD" or "PWAD" at the start of these bytes.
bool is_wad(const std::uint8_t* header, std::size_t size);

// Where the lump of the name (up to 8 characters) lies in a WAD of file_size bytes whose
// first kWadHeaderBytes are header. False with a reason when the WAD is damaged or the lump
// is not there.
bool find_wad_lump(const std::uint8_t* header, std::uint64_t file_size, const ReadAt& read,
                   const char* name, std::uint64_t* offset, std::uint32_t* size,
                   std::string* error);

}  // namespace pc::sbk
