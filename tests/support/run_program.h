// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the built executable as a user would, for whole-program tests.
#pragma once

#include <string>
#include <vector>

namespace qtest {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out, err;
};

// Runs QUORVEX_EXE with the arguments in dir (the working directory). unset_display removes
// DISPLAY and WAYLAND_DISPLAY from its environment; extra_env sets NAME=VALUE entries.
// XDG_CONFIG_HOME names an empty folder unless extra_env sets it: no user machine file.
ProgramRun run_quorvex(const std::vector<std::string>& args, const std::string& dir,
                       bool unset_display = false, const std::vector<std::string>& extra_env = {});

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace qtest
