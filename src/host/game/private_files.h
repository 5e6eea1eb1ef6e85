// SPDX-License-Identifier: GPL-2.0-or-later
// Files of ours outside the emulated drives: a per-user folder, written safely.
#pragma once

#include <string>

namespace host::game {

// $XDG_RUNTIME_DIR/quorvex-setup, else $XDG_CACHE_HOME/quorvex-setup, else
// ~/.cache/quorvex-setup; made (mode 0700) when missing. Empty with a one-line reason when no
// such folder can be had, or the one there is not a folder of this user's or is one that
// group or others may write in. *origin, when given, names the variable it came from.
std::string private_folder(std::string* error, std::string* origin = nullptr);

// Empty when dir is a folder (not a link) of this user's that group and others cannot write
// in, else one line naming it and what to do. Every folder whose files are run or trusted
// (ours, the demo's) must pass it: another user who can write there could put a program in.
std::string untrusted_folder(const std::string& dir);

// Writes bytes to path through a new temporary file beside it (never following a link) and a
// rename, so the file is whole or unchanged. False with a one-line reason.
bool write_file_safely(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace host::game
