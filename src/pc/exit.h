// SPDX-License-Identifier: GPL-2.0-or-later
// Ending the program from its own code, as the C run time's exit() does.
#pragma once

namespace dos {

// Ends the program with the status; the front end still finishes its outputs.
[[noreturn]] void exit(int status);

}  // namespace dos
