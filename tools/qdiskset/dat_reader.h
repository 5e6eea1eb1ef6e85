// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a Logiqx XML DAT file: a game for each set, a rom for each of its files.
#pragma once

#include <string_view>

#include "set_record.h"

namespace qdiskset {

// Adds the games of the DAT text to records as sets (records->path names it in errors). A game
// named "NAME (installed)" beside a game NAME holds the files NAME installs. Other elements
// than header and game (or machine) are passed over, and so are other elements inside a game
// than rom. Throws ToolError "PATH:LINE: what".
void read_dat(std::string_view text, Records* records);

// The game of the files a set installs.
std::string installed_game_name(const std::string& set_name);

}  // namespace qdiskset
