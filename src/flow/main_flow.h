// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own entry, and the state main keeps for the run.
#pragma once

#include "screen/graph_mode.h"  // InitGraph, CloseGraph

namespace program {
// The system's main: runs the whole program and returns its exit status.
int main();
}  // namespace program

// State of the whole run.
extern char InstallPath[18];  // destination path, edited in place; "\QEL" at start
extern char DirPrefix[20];    // leading parts of the path while directories are created
extern char SourceDrive[4];   // full-width Big5 letter of the chosen floppy drive
extern char TargetDrive[4];   // full-width Big5 letter of the chosen hard disk
extern int ExecFlag;          // an installation was started: quitting starts the game
extern int InstallFlag;       // an installation has run: game setup is allowed
extern void* MenuSave;        // the main menu's area (154, 114)-(486, 366)
extern void* DialogSave;      // the area under the dialogue being shown
