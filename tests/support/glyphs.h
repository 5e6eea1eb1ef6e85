// SPDX-License-Identifier: GPL-2.0-or-later
// Glyph tables for tests: the ones the build makes, or small crafted ones, put in place of
// what ReadChi would load.
#pragma once

#include <string>
#include <vector>

namespace qtest {

// The directory the build writes the demo start files to.
std::string demo_start_dir();

// Options that give the machine the demo's three floppies and a hard disk in hd_dir, so a run
// that is not about its media says nothing about them.
std::vector<std::string> demo_media(const std::string& hd_dir);

// Loads word, asc.1, spc.1 and std.1 from dir into the program's tables; false when one is
// missing.
bool load_glyph_files(const std::string& dir);

// Puts the given bytes in place as the list and the three tables.
void set_glyph_tables(const std::string& word, const std::string& asc, const std::string& spc,
                      const std::string& std_table);

// A table of n records; record i has every glyph byte set to fill(i).
std::string glyph_table(int records, unsigned char (*fill)(int record));

}  // namespace qtest
