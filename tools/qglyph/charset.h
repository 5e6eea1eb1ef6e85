// SPDX-License-Identifier: GPL-2.0-or-later
// The characters the program can draw: every character of its texts, every byte that can be
// typed into the path field, and every full-width form of a digit, letter or backslash.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace qglyph {

struct CharacterSet {
  std::set<std::uint8_t> single;     // single-byte characters, never CR, LF or 0
  std::set<std::uint16_t> symbol;    // Big5 with lead byte A1-A3, lead << 8 | trail
  std::set<std::uint16_t> standard;  // Big5 with lead byte A4-F9
};

// Adds every character of Big5 text (texts separated by LF; CR and LF are no characters).
// Throws std::runtime_error naming the line of a byte that starts no character.
void add_big5_text(CharacterSet& set, const std::string& text, const std::string& source);
// Adds bytes 1-127 except CR and LF, and the full-width forms of 0-9, A-Z, a-z and '\'.
void add_program_characters(CharacterSet& set);

}  // namespace qglyph
