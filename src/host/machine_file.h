// SPDX-License-Identifier: GPL-2.0-or-later
// The machine file: the long options of a command line kept in an INI file.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace host {

// $XDG_CONFIG_HOME/quorvex-setup/machine.ini, ~/.config/... when XDG_CONFIG_HOME is unset.
std::string default_machine_file();

// Adds --config FILE (read before the command line, which wins; the default file only when
// it exists; an unknown key is an error) and --write-config FILE to the parser; the name of
// the file to write lands in write_to.
void add_machine_file_options(CLI::App& app, std::string& write_to);

// The one line for a machine file that cannot be read: the file, then what is wrong.
std::string machine_file_error(const CLI::App& app, const CLI::ConfigError& e);

// Writes the options given (those from a machine file read included) to path as a machine
// file. 0, or 2 with a one-line message on standard error.
int write_machine_file(const CLI::App& app, const std::string& path);

}  // namespace host
