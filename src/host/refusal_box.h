// SPDX-License-Identifier: GPL-2.0-or-later
// A run started from the desktop has no terminal to read its refusal on: it is shown in a
// message box as well.
#pragma once

#include <string>

namespace host {

// On for a run started from the desktop entry (--desktop) whose standard error is no
// terminal; never for a headless or scripted run.
void use_refusal_box(bool on);

// Notes a line said on standard error (without the program's name), the last of which a
// refusal shows.
void note_said(const std::string& line);

// Says "quorvex-setup: line" on standard error and notes it.
void say_refusal(const std::string& line);

// Shows the last line said in a message box, when the box is in use and a line was said.
void show_refusal();

}  // namespace host
