// SPDX-License-Identifier: GPL-2.0-or-later
// Where F12 puts its screenshots.
#pragma once

#include <string>

namespace host {

// The folder the program started in, as for every other output. A start from the desktop
// runs in the home folder, where a picture among the user's files is unwelcome: then the
// desktop's pictures folder (XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/Pictures when it is there), else $XDG_STATE_HOME/quorvex-setup/screenshots (made when
// chosen).
std::string screenshot_folder(const std::string& here);

// XDG_PICTURES_DIR of a user-dirs.dirs text, "$HOME/..." expanded with home; empty when the
// text gives none, or gives the home folder itself (which turns the folder off).
std::string pictures_dir_of(const std::string& user_dirs, const std::string& home);

}  // namespace host
