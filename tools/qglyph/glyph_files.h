// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the character list "word" and the tables "asc.1", "spc.1" and "std.1".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "cells.h"
#include "charset.h"

namespace qglyph {

inline constexpr int kRecordBytes = 34;
inline constexpr std::size_t kMaxTableBytes = 65535;
inline constexpr std::size_t kMaxListBytes = 32767;

struct GlyphFiles {
  std::string word, asc, spc, std;  // the bytes of each file
};

// The list names the single-byte characters, then the symbols, then the standard characters,
// in code order, in lines joined by CR LF; each table holds one record per entry of its class.
// cells maps every character of the set to its cell. Throws when a file would exceed its limit.
GlyphFiles make_glyph_files(const CharacterSet& set, const std::map<std::uint16_t, Cell>& cells);

// Writes the four files into dir, each through a temporary name; throws naming the file.
void write_glyph_files(const std::string& dir, const GlyphFiles& files);

}  // namespace qglyph
