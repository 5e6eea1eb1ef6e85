// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a UTF-8 text source file and turning its texts into Big5 bytes.
#pragma once

#include <string>
#include <vector>

namespace qtexts {

struct TextEntry {
  std::string name;
  int row_width = 0;              // 0 for a single text, else the fixed row size of a table
  std::vector<std::string> big5;  // one text, or the rows of a table
};

// Parses a <name>.texts source. Throws std::runtime_error with "file:line: what" on bad input.
std::vector<TextEntry> read_text_source(const std::string& path);

// Converts UTF-8 to Big5 through iconv; throws when a character has no Big5 form.
std::string utf8_to_big5(const std::string& utf8);

}  // namespace qtexts
