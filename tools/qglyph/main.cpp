// SPDX-License-Identifier: GPL-2.0-or-later
// qglyph: builds the glyph files "word", "asc.1", "spc.1" and "std.1" from bitmap fonts, for
// exactly the characters the program can draw.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cells.h"
#include "charset.h"
#include "font.h"
#include "glyph_files.h"
#include "host_files.h"
#include "messages/messages.h"
#include "outfile/output_file.h"
#include "tool_cli.h"

namespace {

// A text given for its characters: far more than the few thousand Big5 has.
constexpr std::uint64_t kMaxTextBytes = 16u << 20;

// Names a character for the missing-glyph message by its hex code and, if it has a suitable code
// point, the character itself in brackets. 0x41 gives "byte 41"; 0xA440, which is U+4E00, gives
// "Big5 A440" followed by that character.
std::string describe(std::uint16_t code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, code < 0x100 ? "%02X" : "%04X", code);
  std::string s = std::string(code < 0x100 ? "byte " : "Big5 ") + hex;
  std::uint32_t u = qglyph::big5_to_unicode(code);
  // A code without a code point comes back as 0 and fails this test, as does ASCII, where the hex
  // says enough. The encoding below builds two or three bytes, so values from 0x10000 on are left
  // out too.
  if (u >= 0x80 && u < 0x10000) {
    std::string utf8;
    if (u < 0x800) {
      utf8 += static_cast<char>(0xC0 | (u >> 6));
    } else {
      // U+4E00 becomes E4 B8 80: the top four bits go here, the middle six on the next line and
      // the low six in the statement shared by both branches.
      utf8 += static_cast<char>(0xE0 | (u >> 12));
      utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (u & 0x3F));
    s += " (" + utf8 + ")";
  }
  return s;
}

// The first font that has the character; control characters may be blank, nothing else.
qglyph::Glyph find_glyph(const std::vector<std::unique_ptr<qglyph::Font>>& fonts,
                         std::uint16_t code) {
  for (const auto& f : fonts)
    if (auto g = f->glyph(code)) return *g;
  // The empty glyph has no rows or columns, so fit_cells still makes an entry for the code, with a
  // blank cell. The space is covered as well as the control characters.
  if (code < 0x21 || code == 0x7F) return {};
  std::string names;
  for (const auto& f : fonts) names += (names.empty() ? "" : ", ") + f->path();
  throw std::runtime_error(msg::trf("no glyph for %s in %s", {describe(code), names}));
}

}  // namespace

int main(int argc, char** argv) {
  msg::init();
  host_output::ignore_file_size_signal();
  CLI::App app{msg::tr("qglyph: writes the glyph files word, asc.1, spc.1 and std.1 for every "
                       "character of the texts, from bitmap or outline fonts."),
               "qglyph"};
  qtool::standard_flags(app);
  app.footer(
      msg::tr("Exit status: 0 done, 2 a usage error, a file that cannot be read or written, or "
              "a character without a glyph."));
  std::string out_dir;
  std::vector<std::string> texts;
  // Fonts given on the command line replace this default; they are not added to it.
  std::vector<std::string> big5_fonts{"/usr/share/fonts/X11/misc/taipei16.pcf.gz"};
  std::string ascii_font = "/usr/share/fonts/X11/misc/8x16.pcf.gz";
  int big5_size = 16, ascii_size = 16;
  app.add_option("--out", out_dir, msg::tr("Folder the four files are written to"))
      ->required()
      ->type_name("DIR");
  app.add_option("--texts", texts, msg::tr("Big5 texts, one a line (repeatable)"))
      ->required()
      ->type_name("FILE");
  app.add_option(
         "--big5-font", big5_fonts,
         msg::tr("Big5 font, PCF, BDF or outline (repeatable; the first with a glyph wins)"))
      ->type_name("FONT")
      ->capture_default_str();
  app.add_option("--big5-size", big5_size, msg::tr("Pixel size of the Big5 font"))
      ->check(CLI::Range(1, 256))
      ->type_name("PX")
      ->capture_default_str();
  app.add_option("--ascii-font", ascii_font, msg::tr("Font of the single-byte characters"))
      ->type_name("FONT")
      ->capture_default_str();
  app.add_option("--ascii-size", ascii_size, msg::tr("Pixel size of the single-byte font"))
      ->check(CLI::Range(1, 256))
      ->type_name("PX")
      ->capture_default_str();
  // A status of 0 or more ends the program with that exit code; a negative one means that work
  // goes on.
  if (int status = qtool::parse(app, argc, argv); status >= 0) return status;
  try {
    qglyph::CharacterSet set;
    // All texts feed the same sets, so a character that occurs in several texts is kept once.
    for (const auto& t : texts) qglyph::add_big5_text(set, qtool::read_file(t, kMaxTextBytes), t);
    qglyph::add_program_characters(set);

    // Font can be neither copied nor moved, so the vectors hold pointers. The order given on the
    // command line is kept, since find_glyph takes the first match.
    std::vector<std::unique_ptr<qglyph::Font>> wide;
    for (const auto& f : big5_fonts) wide.push_back(std::make_unique<qglyph::Font>(f, big5_size));
    std::vector<std::unique_ptr<qglyph::Font>> narrow;
    narrow.push_back(std::make_unique<qglyph::Font>(ascii_font, ascii_size));

    // Kept apart because each map is fitted with its own font box and cell width.
    std::map<std::uint16_t, qglyph::Glyph> narrow_glyphs, wide_glyphs;
    for (std::uint8_t b : set.single) narrow_glyphs[b] = find_glyph(narrow, b);
    // Symbols and standard characters share one map, and so one vertical window and baseline.
    for (const auto* group : {&set.symbol, &set.standard})
      for (std::uint16_t code : *group) wide_glyphs[code] = find_glyph(wide, code);

    auto cells = qglyph::fit_cells(narrow_glyphs, narrow[0]->ascent(), narrow[0]->descent(), 8);
    // The box comes from the first Big5 font even when some glyphs come from a later one; those
    // are placed against the first font's baseline.
    auto wide_cells = qglyph::fit_cells(wide_glyphs, wide[0]->ascent(), wide[0]->descent(), 16);
    // The keys cannot clash: single bytes stay below 0x100, and Big5 codes start at 0xA100.
    cells.insert(wide_cells.begin(), wide_cells.end());
    // All four files are made in memory first, so a table over its limit throws before anything is
    // written.
    auto files = qglyph::make_glyph_files(set, cells);
    qglyph::write_glyph_files(out_dir, files);
  } catch (const std::exception& e) {
    std::cerr << "qglyph: " << shown_text::shown(e.what()) << "\n";
    return 2;
  }
  return 0;
}
