// SPDX-License-Identifier: GPL-2.0-or-later
// Starting the installed game in place of this process: the host file itself, or a launcher
// (DOSBox given a configuration of its own; any other given the file's arguments).
#pragma once

#include <functional>
#include <string>

#include "pc/handover.h"
#include "pc/options.h"

namespace host::game {

// The machine's hand-over: changes to the host folder of the file and becomes the program.
// Returns -1, having said why, when that fails.
int start_game(const pc::HandOver& request);

// The request of the run's last hand-over (empty host_file: none yet). The page, which cannot
// replace itself, starts the game from it once the run has ended.
const pc::HandOver& last_hand_over();

// Called once right before the process is replaced, after every check that can fail without
// leaving the program (so the front end writes --screenshot and --audio-out). If the
// replacement itself fails, execl returns -1 and the program goes on to its normal end, so
// the hook must be safe to follow by the front end's usual finishing. A hook that answers
// false (an output could not be written, and it said so) stops the hand-over: the game is not
// started and start_game returns -1.
void set_before_exec(std::function<bool()> hook);

// --launcher: run this host program (looked up on PATH) with the arguments of execl instead
// of the host file itself; a DOSBox (dosbox, dosbox-staging, dosbox-x) is given a
// configuration that runs the file instead. Empty: no launcher (the machine's configure step
// sets it from the options).
void set_launcher(std::string program);

// The launcher of the options: --launcher as given (an empty one: the host file itself), or,
// when it was not given, a DOSBox found on PATH at the hand-over (one line says which).
void choose_launcher(const pc::MachineOptions& options);

}  // namespace host::game
