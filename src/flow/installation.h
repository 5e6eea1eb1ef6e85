// SPDX-License-Identifier: GPL-2.0-or-later
// The installation sequence that the main menu's first item starts.
#pragma once

enum InstallationEnd {
  kBackToMenu,  // the sequence passed its last step; main goes on with the menu
  kEndProgram,  // the program ends with status 0 (no hard disk can take the game)
};

InstallationEnd InstallationSequence();
