// SPDX-License-Identifier: GPL-2.0-or-later
// Changing what the floppy drives hold, for the run script and the window's keys.
#pragma once

#include <string>

namespace host {

// Each returns an empty string, or one line saying why the change cannot be made.
std::string eject_medium(char drive);
std::string insert_medium(char drive, int medium);  // medium counts from 1
// The next medium of the drive's list (wrapping), or the first when it is empty.
std::string next_medium(char drive);
// What each floppy drive holds, for the window title ("A: DISK1.IMG  B: empty"); empty when
// the machine has no floppy drives.
std::string floppy_summary();

}  // namespace host
