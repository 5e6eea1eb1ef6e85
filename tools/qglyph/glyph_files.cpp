// SPDX-License-Identifier: GPL-2.0-or-later
// The four glyph files, byte for byte.
#include "glyph_files.h"

#include <stdexcept>

#include "host_files.h"

namespace qglyph {
namespace {

// Builds the character list and the three glyph tables in memory, checks their sizes, and writes
// them out. Each character is added to the list and to its table in the same step, so both keep
// the same order, ascending within each set. Big5 characters stand at most this many to a line of
// the list.
constexpr int kBig5PerLine = 16;

void append_record(std::string& table, std::uint16_t code, const Cell& cell, bool wide) {
  // The zero fill covers the bytes that an 8-column record leaves unused.
  std::string rec(kRecordBytes, '\0');
  // The header is never read by the program; it names the character for whoever looks.
  rec[0] = static_cast<char>(code >> 8);
  rec[1] = static_cast<char>(code & 0xFF);
  rec[2] = static_cast<char>(wide ? 16 : 8);
  rec[3] = static_cast<char>(kCellRows);
  for (int r = 0; r < kCellRows; ++r) {
    std::uint16_t bits = cell.rows[static_cast<std::size_t>(r)];
    if (wide) {
      // The last row, 14, lands in bytes 32 and 33, so kRecordBytes must be at least 34.
      rec[static_cast<std::size_t>(4 + 2 * r)] = static_cast<char>(bits >> 8);
      rec[static_cast<std::size_t>(5 + 2 * r)] = static_cast<char>(bits & 0xFF);
    } else {
      // Bit 15 is the leftmost pixel, so eight columns lie in the high byte.
      rec[static_cast<std::size_t>(4 + r)] = static_cast<char>(bits >> 8);
    }
  }
  table += rec;
}

const Cell& cell_of(const std::map<std::uint16_t, Cell>& cells, std::uint16_t code) {
  auto it = cells.find(code);
  // The caller must supply a cell for every character of the set.
  if (it == cells.end()) throw std::logic_error("no cell for character " + std::to_string(code));
  return it->second;
}

void check_size(const std::string& bytes, std::size_t limit, const char* name) {
  if (bytes.size() > limit)
    throw std::runtime_error(std::string(name) + " would be " + std::to_string(bytes.size()) +
                             " bytes, more than the program can load (" + std::to_string(limit) +
                             ")");
}

}  // namespace

GlyphFiles make_glyph_files(const CharacterSet& set, const std::map<std::uint16_t, Cell>& cells) {
  GlyphFiles f;
  for (std::uint8_t b : set.single) {
    f.word += static_cast<char>(b);
    append_record(f.asc, b, cell_of(cells, b), false);
  }
  int on_line = 0;
  auto add_big5 = [&](std::uint16_t code, std::string& table) {
    // on_line starts at 0, so the first Big5 character leaves the line of single bytes. The count
    // runs on from symbol to standard: after 20 symbols, the second Big5 line takes 12 standard
    // characters.
    if (on_line == 0 || on_line == kBig5PerLine) {
      f.word += "\r\n";
      on_line = 0;
    }
    f.word += static_cast<char>(code >> 8);
    f.word += static_cast<char>(code & 0xFF);
    ++on_line;
    append_record(table, code, cell_of(cells, code), true);
  };
  for (std::uint16_t code : set.symbol) add_big5(code, f.spc);
  for (std::uint16_t code : set.standard) add_big5(code, f.std);
  f.word += "\r\n";
  // Checked before anything is returned, so a set that is too large throws before there are files
  // to write. A size equal to the limit passes.
  check_size(f.word, kMaxListBytes, "word");
  check_size(f.asc, kMaxTableBytes, "asc.1");
  check_size(f.spc, kMaxTableBytes, "spc.1");
  check_size(f.std, kMaxTableBytes, "std.1");
  return f;
}

void write_glyph_files(const std::string& dir, const GlyphFiles& files) {
  // Holds pointers into files, so the contents are not copied.
  const std::pair<const char*, const std::string*> out[] = {
      {"word", &files.word}, {"asc.1", &files.asc}, {"spc.1", &files.spc}, {"std.1", &files.std}};
  for (const auto& [name, bytes] : out) {
    qtool::write_file_replacing(dir + "/" + name, *bytes);
  }
}

}  // namespace qglyph
