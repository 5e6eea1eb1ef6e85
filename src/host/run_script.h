// SPDX-License-Identifier: GPL-2.0-or-later
// The run script: a user's actions, one command a line, read and checked before the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptCommand {
  enum class Kind { kKeys, kWait, kSnap, kEject, kInsert };
  Kind kind = Kind::kKeys;
  int line = 0;  // where it stands in the file, for messages at run time
  // kKeys: the keys in order, each one or two codes (0 and the scan code for extended keys).
  std::vector<std::vector<std::uint8_t>> keys;
  std::int64_t wait_ms = 0;  // kWait
  std::string path;          // kSnap, as written
  char drive = 0;            // kEject, kInsert: 'A'..'Z'
  int medium = 0;            // kInsert: counting from 1
};

struct RunScript {
  std::string name;  // the file it came from, for messages
  std::vector<ScriptCommand> commands;
  bool built_in = false;  // the program's own: its snaps go wherever it says
};

struct ScriptParse {
  RunScript script;
  std::string error;  // "FILE:LINE: what is wrong", or empty
};

// Parses the text of a script; name only labels messages.
ScriptParse parse_run_script(std::string_view text, const std::string& name);
// Reads and parses a script file; messages name it as name (default: the path).
ScriptParse load_run_script(const std::string& path, const std::string& name = {});

// The codes a key name gives (Enter, F1, Up, a printable character, a decimal code), or an
// empty list for a name that is not a key.
std::vector<std::uint8_t> key_codes(std::string_view name);

}  // namespace host
