// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher used when none is chosen: a DOSBox found on PATH, else the game's own file.
#pragma once

#include <string>

namespace host::game {

// The first of dosbox-staging, dosbox-x and dosbox that PATH holds as an executable file
// (its bare name), or empty.
std::string dosbox_on_path(const std::string& path_variable);

// The one line that says which way the game is started when no launcher was chosen.
std::string default_launcher_line(const std::string& found);

}  // namespace host::game
