// SPDX-License-Identifier: GPL-2.0-or-later
// Collecting the characters the glyph files must hold.
#include "charset.h"

#include <stdexcept>

namespace qglyph {

// Gathers character codes into the three sets of a CharacterSet. Text is sorted by lead byte, and
// the program's own characters are added by arithmetic on ASCII codes; the sets drop duplicates,
// so calls may come in any order.
void add_big5_text(CharacterSet& set, const std::string& text, const std::string& source) {
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<std::uint8_t>(text[i]);
    if (b == '\n') {
      ++line;
      continue;
    }
    if (b == '\r' || b == 0) continue;
    if (b < 0x80) {
      set.single.insert(b);
      continue;
    }
    if (b < 0xA1 || b > 0xF9 || i + 1 >= text.size()) {
      throw std::runtime_error(source + ":" + std::to_string(line) + ": byte " + std::to_string(b) +
                               " starts no Big5 character");
    }
    // Taking the trail here keeps it from being read as a character of its own, such as 5Ch as a
    // backslash. A4 40 becomes A440h and goes to standard.
    auto trail = static_cast<std::uint8_t>(text[++i]);
    auto code = static_cast<std::uint16_t>(b << 8 | trail);
    (b <= 0xA3 ? set.symbol : set.standard).insert(code);
  }
}

void add_program_characters(CharacterSet& set) {
  for (int b = 1; b < 128; ++b)
    if (b != '\r' && b != '\n') set.single.insert(static_cast<std::uint8_t>(b));
  for (int c = '0'; c <= '9'; ++c)
    set.symbol.insert(static_cast<std::uint16_t>(0xA200 | (c + 0x7F)));
  for (int c = 'A'; c <= 'Z'; ++c)
    set.symbol.insert(static_cast<std::uint16_t>(0xA200 | (c + 0x8E)));
  // The run of trails ends at 'v' (76h + 88h = FEh), so 'w' goes on at A340h under the next lead
  // byte.
  for (int c = 'a'; c <= 'v'; ++c)
    set.symbol.insert(static_cast<std::uint16_t>(0xA200 | (c + 0x88)));
  for (int c = 'w'; c <= 'z'; ++c)
    set.symbol.insert(static_cast<std::uint16_t>(0xA300 | (c - 0x37)));
  set.symbol.insert(0xA240);
}

}  // namespace qglyph
