// SPDX-License-Identifier: GPL-2.0-or-later
// The word said when the window is closed or a signal ends the run while an installation is
// under way: it did not finish, and where its partial files are.
#pragma once

#include <functional>
#include <string>

namespace host {

// The line (without the program's name), or empty when no installation is under way: the
// program has called for a disk and not sounded its fanfare since.
std::string unfinished_installation_line();

// Says that line on standard error, when there is one.
void say_unfinished_installation();

// From now on each folder an installation copies into holds a marker file from its first
// file until the completion fanfare, so an installation that was cut short (a kill, a crash,
// the window closed) is known later; finished, when given, is called with each folder at the
// fanfare. watch_installations(false) stops watching.
void watch_installations(bool on = true,
                         std::function<void(const std::string& folder)> finished = nullptr);

// Notes a text the program drew: its deleting of an existing folder's files (Y at the
// overwrite question) makes "nothing was copied yet" untrue to say alone.
void note_drawn_text(const std::string& bytes);

// The name of that marker in an installation's folder: a host name that is no DOS name, so
// the program and the game never see it.
inline constexpr const char* kUnfinishedMarker = ".quorvex-setup-unfinished";

}  // namespace host
