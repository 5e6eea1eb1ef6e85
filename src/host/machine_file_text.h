// SPDX-License-Identifier: GPL-2.0-or-later
// The text of a machine file: one option a line, its value quoted so that any bytes survive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct MachineFileEntry {
  std::string name;   // the long option's name without its dashes
  std::string value;  // any bytes but NUL
  bool operator==(const MachineFileEntry&) const = default;
};

// A line naming the format, then each entry as name="value": a backslash and a quote are
// escaped with a backslash, control bytes (and DEL) are \xNN, so a value is always exactly one
// line; other bytes stay as they are.
std::string machine_file_text(const std::vector<MachineFileEntry>& entries);

// The entries of a machine file's text, in order. Besides what machine_file_text writes it
// takes blank lines, comment lines (; or #), a bare value (the rest of the line as it is),
// a value in single quotes (taken literally) and several quoted values on one line (a list).
// Escapes are read only in a file with the format line; in one without it (an older version's)
// a backslash inside double quotes is itself. A zero byte anywhere is refused. False with "line N:
// what is wrong" in *error.
bool parse_machine_file(std::string_view text, std::vector<MachineFileEntry>* entries,
                        std::string* error);

}  // namespace host
