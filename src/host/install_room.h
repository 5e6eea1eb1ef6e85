// SPDX-License-Identifier: GPL-2.0-or-later
// The room the setup needs on a hard disk, said in English: a word at start for a disk with
// too little, and a line at the end when the setup found none to install to.
#pragma once

#include <string>
#include <vector>

#include "pc/options.h"

namespace host {

// The setup lists the hard disks only when one has more than 6 MB free, in whole MB as DOS
// reports them: 7 MB or more.
inline constexpr int kInstallRoomMb = 7;

// A line for each --hd disk with less free room than that, as the emulated PC reports it
// (after configure_machine).
std::vector<std::string> install_room_notes(const pc::MachineOptions& options);

// Notes a text the program drew: whether the setup said that no hard disk has room.
void note_install_room_text(const std::string& bytes);
// Forgets that (a new run).
void reset_install_room();

// The line for a run in which the setup said so, or empty.
std::string install_room_line();

}  // namespace host
