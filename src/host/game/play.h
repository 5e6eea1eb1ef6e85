// SPDX-License-Identifier: GPL-2.0-or-later
// --play: starting an installed game at any time, as the hand-over after an installation does.
#pragma once

#include <string>

#include "pc/handover.h"
#include "pc/options.h"

namespace host::game {

// What the hand-over is given for the installation in the options' --play folder (or, without
// one, QEL on one of the --hd disks): empty error, or one line saying why there is none.
struct PlayRequest {
  pc::HandOver hand_over;
  std::string launcher;  // the kept launcher of the last installation, when that was taken
  std::string error;
};
PlayRequest find_installation(const pc::MachineOptions& options);

// Starts the game of --play in place of this process. Returns the exit status only when that
// fails: 2 for a folder without an installation, 255 for a hand-over that failed.
int play(const pc::MachineOptions& options);

}  // namespace host::game
