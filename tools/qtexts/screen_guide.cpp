// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the screen guide's tables.
#include "screen_guide.h"

#include <map>
#include <sstream>

namespace qtexts {
namespace {

// The code points of a UTF-8 string (a malformed byte counts as itself).
std::vector<char32_t> code_points(const std::string& s) {
  // The lead byte tells how many bytes follow and how many of its own bits count. E4 B8 AD has two
  // more bytes; E4 & 0x0F leaves 4, and six bits from each of the others make U+4E2D.
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra ? c & (0x3F >> extra) : c;
    std::size_t j = 1;
    // Stops at the end of the string, so a character cut short gives a partial value. As j starts
    // at 1, the outer loop moves on by at least one byte.
    for (; j <= static_cast<std::size_t>(extra) && i + j < s.size(); ++j)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
    out.push_back(cp);
    i += j;
  }
  return out;
}

// The range starts above the full-width space and the CJK punctuation at U+3000, so a cell of only
// those does not count as Chinese.
bool has_cjk(const std::string& s) {
  for (char32_t c : code_points(s))
    if (c >= 0x3400 && c <= 0x9FFF) return true;
  return false;
}

// Can go byte by byte, since no byte of a multi-byte UTF-8 character is an ASCII letter.
bool has_latin(const std::string& s) {
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

// Also takes off the CR that getline leaves on lines ending in CR LF.
std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A cell's text without markdown's marks around it.
std::string plain(const std::string& cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    char c = cell[i];
    // Marks are dropped wherever they stand, also inside a word: "a_b" becomes "ab".
    if (c == '`' || c == '*' || c == '_' || c == '"') continue;
    // The curly quotes take three bytes: two are skipped here and the third by the loop's own
    // step.
    if (cell.compare(i, 3, "\u201C") == 0 || cell.compare(i, 3, "\u201D") == 0) {
      i += 2;
      continue;
    }
    out += c;
  }
  // Trimmed last, because removing the marks can bare blanks that stood inside them.
  return trim(out);
}

std::string without_blanks(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ' || s[i] == '\t') continue;
    if (s.compare(i, 3, "\u3000") == 0) {
      i += 2;
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> guide_meanings(const std::string& markdown) {
  // The map holds the latest meaning of a text, while order keeps the place where the text first
  // appeared.
  std::map<std::string, std::string> found;
  std::vector<std::string> order;
  std::istringstream in(markdown);
  for (std::string line; std::getline(in, line);) {
    line = trim(line);
    if (line.empty() || line[0] != '|') continue;
    line = line.substr(1);
    if (!line.empty() && line.back() == '|') line.pop_back();
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(plain(cell));
    // Written as i + 1 < size so that a row without cells does not wrap below zero. In "| 1 | 開始 |
    // Start |" the pair at 0 fails, as "1" has no CJK character, and the pair at 1 is taken.
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
      const std::string &chinese = cells[i], &english = cells[i + 1];
      // Header rows without such a pair, and the dashed line under them, drop out here without a
      // special case.
      if (has_cjk(chinese) && has_latin(english) && !has_cjk(english)) {
        std::string key = without_blanks(chinese);
        if (!found.count(key)) order.push_back(key);
        found[key] = english;
        break;
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& key : order) out.emplace_back(key, found[key]);
  return out;
}

}  // namespace qtexts
