// SPDX-License-Identifier: GPL-2.0-or-later
// Where the program's own files are: the start files (glyph files and the two pictures) and
// the demo's floppy images, found from the executable's own place so that an installed
// prefix can be moved.
#pragma once

#include <string>

namespace host {

struct DataDirs {
  std::string start;     // word, asc.1, spc.1, std.1, game.pcx, game1.pcx
  std::string floppies;  // the demo's disk1.img .. disk3.img
};

// <prefix>/share/quorvex-setup beside an installed <prefix>/bin/quorvex-setup, else the
// build tree's demo folder beside the build's executables (build/src/quorvex-setup and
// build/tests/quorvex_tests both find build/demo). Empty fields when neither is there.
DataDirs find_data_dirs();

// The same for an executable at exe (for tests).
DataDirs data_dirs_for(const std::string& exe);

// The glyph files the program loads at start, in the order it loads them.
inline constexpr const char* kGlyphFiles[] = {"asc.1", "spc.1", "std.1", "word"};

// The first glyph file that dir does not hold (DOS finds names regardless of case), or
// empty when it holds them all.
std::string missing_glyph_file(const std::string& dir);

// True when dir holds none of the glyph files.
bool holds_no_glyph_file(const std::string& dir);

}  // namespace host
