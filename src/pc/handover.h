// SPDX-License-Identifier: GPL-2.0-or-later
// The hand-over to another program (execl): what the front end may do just before it.
#pragma once

#include <functional>
#include <string>

namespace pc {

// Called once right before the process is replaced, after every check that can fail without
// leaving the program (so the front end writes --screenshot and --audio-out). If the
// replacement itself fails, execl returns -1 and the program goes on to its normal end, so
// the hook must be safe to follow by the front end's usual finishing.
void set_before_exec(std::function<void()> hook);

// --launcher: run this host program (looked up on PATH) with the arguments of execl instead
// of the host file itself; a DOSBox (dosbox, dosbox-staging, dosbox-x) is given a
// configuration that runs the file instead. Empty: no launcher (configure_machine sets it
// from the options).
void set_launcher(std::string program);

}  // namespace pc
