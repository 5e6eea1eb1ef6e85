// SPDX-License-Identifier: GPL-2.0-or-later
// The last installation made in the window or played, kept in the state folder, so that
// --play alone (the desktop entry's Play) finds it again.
#pragma once

#include <string>

namespace host {

struct KeptInstallation {
  std::string folder;    // the installation's host folder
  std::string launcher;  // the launcher it was made or played with; empty: none given
};

// $XDG_STATE_HOME/quorvex-setup/last-installation (~/.local/state/...); empty without HOME.
std::string last_installation_file();

// Keeps it; an error is a line on standard error, nothing more.
void remember_installation(const KeptInstallation& kept);

// The one kept, or false when there is none (or it cannot be read).
bool last_installation(KeptInstallation* kept);

}  // namespace host
