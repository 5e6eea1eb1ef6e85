// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl+C, SIGTERM and SIGHUP end the run as the user quitting would, but with the shell's status
// for the signal: the handler only records it, and the machine's waits notice it.
#pragma once

namespace host {

// Catches SIGINT, SIGTERM and SIGHUP from now on. A second one of them is not caught: it ends the
// process at once, for a user who does not want to wait for the outputs.
void catch_stop_signals();
// Puts back what the process did with them before, and forgets a signal that came.
void release_stop_signals();

// 0, or the number of the signal that asked the run to stop.
int stop_signal();
// Throws ProgramExit with 128 + the signal (130 for SIGINT, 143 for SIGTERM, 129 for
// SIGHUP) once one came.
// Cheap: the hosts call it while they wait and while the program is busy.
void stop_if_signalled();

}  // namespace host
