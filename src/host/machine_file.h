// SPDX-License-Identifier: GPL-2.0-or-later
// The machine file: the long options of a command line kept in a file of our own lines.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace host {

// A machine file is a few lines; a larger file is not one, and is not read.
constexpr std::size_t kMaxMachineFileBytes = 8192;

// $XDG_CONFIG_HOME/quorvex-setup/machine.ini, ~/.config/... when XDG_CONFIG_HOME is unset.
std::string default_machine_file();

struct MachineFileChoice {
  std::string config;    // --config FILE
  std::string write_to;  // --write-config FILE
  bool no_config = false;
};

// Adds --config, --no-config and --write-config to the parser.
void add_machine_file_options(CLI::App& app, MachineFileChoice& choice);

// The bytes of a machine file, read only when it is a regular file of at most
// kMaxMachineFileBytes. Empty, or one line naming the file and what is wrong.
std::string read_machine_file(const std::string& path, std::string* text);

// After the command line (args, without the program's name) has been parsed: reads the
// machine file (--config's, else the default one when it exists; none with --no-config or
// for the demo machine) and parses again with its options ahead of the command line's,
// leaving out each option the command line gives. Empty, or the one line to show.
std::string apply_machine_file(CLI::App& app, const std::vector<std::string>& args,
                               const MachineFileChoice& choice, bool demo);

// Writes the options given (those from a machine file read included) to path as a machine
// file, relative paths made absolute from here. 0, or 2 with a one-line message.
int write_machine_file(const CLI::App& app, const std::string& path, const std::string& here);

}  // namespace host
