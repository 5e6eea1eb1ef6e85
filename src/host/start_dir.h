// SPDX-License-Identifier: GPL-2.0-or-later
// The start directory, settled before the machine is set up.
#pragma once

#include <string>

#include "pc/options.h"

namespace host {

// A --start that is not a folder, or a start folder without the glyph files, gives one line
// naming the folder and --start. With no --start and no glyph file in the working directory
// the installed (or built) start files are used, and note is set to a line saying so.
std::string settle_start_dir(pc::MachineOptions& options, std::string& note);

// The line for a program that ended itself at start-up because the start directory's glyph
// files cannot be used (the program has printed which and why).
std::string unusable_start_files(const pc::MachineOptions& options);

}  // namespace host
