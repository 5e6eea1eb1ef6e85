// SPDX-License-Identifier: GPL-2.0-or-later
// What the page gives its DOSBox to play the game installed on the page's drive C:: the same
// machine as the native hand-over's, with C: laid out where that DOSBox starts.
#pragma once

#include <string>

namespace host::game {

// What the page's DOSBox prints once the game has ended.
constexpr const char* kGameEnded = "quorvex-setup: the game has ended";

struct PagePlay {
  std::string c_folder;  // the folder whose files are DOSBox's C:
  std::string conf;      // the DOSBox configuration: the card, C:, the game's folder and file
  std::string note;      // why the game gets no card (its config.ini), or empty
  std::string error;     // why there is nothing to play, in one line; empty otherwise
};

// The installation the run last handed over to when it is still on c_root, else the one in
// QEL on c_root.
PagePlay page_play(const std::string& c_root);

}  // namespace host::game
