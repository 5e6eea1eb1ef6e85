// SPDX-License-Identifier: GPL-2.0-or-later
// Running the machine from the command line's options: checks, front end, program, outputs.
#pragma once

#include <string>

#include "pc/options.h"

namespace host {

// Runs the whole program (program_main, the system's own entry) with the options already
// parsed and returns the exit status. Messages go to standard error as single lines.
int run(pc::MachineOptions options, int (*program_main)());

// The refusal a run of these options would start with (a value of the wrong form, a folder
// or file that is not there), or empty. Nothing is run.
std::string check_options(pc::MachineOptions options);

// A machine part's configure step (the demo machine) may give the script a headless run
// uses when --script is not given.
void use_builtin_script(std::string name, std::string text);

}  // namespace host
