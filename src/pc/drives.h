// SPDX-License-Identifier: GPL-2.0-or-later
// What the front ends need of the drives: swapping floppies, and what each floppy drive holds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pc/options.h"

namespace pc {

// The drive letter the start directory is reached through (the drive pickers never list it).
inline constexpr char kStartDriveLetter = 'Z';

// Fills the drive table from --floppy, --floppy-type, --hd and --start (configure_machine
// does this too). Returns an empty string, or one line saying what is wrong.
std::string configure_drives(const MachineOptions& options);

// drive is a letter, 'A' or 'B' (either case). Each answers false when the drive is not a
// floppy drive or has no such medium, and changes nothing then.
bool eject_floppy(char drive);
bool insert_floppy(char drive, int medium);  // medium counts from 1, as the run script does
// The next medium of the drive's list after the one inserted (after the last, or when
// empty: the first).
bool next_floppy(char drive);

// Adds a host folder or disk image to the end of the drive's list and puts it in; an
// archive adds each of its disks and puts the first in. An empty string, or one line saying
// why not (the list is then unchanged).
std::string add_floppy(char drive, const std::string& host_path);
// The same for several (a stack of disks, a set's disks), which are added all or none; the
// first of them is put in.
std::string add_floppies(char drive, const std::vector<std::string>& host_paths);

// "A: disk1.img (disk 1 of 3)  B: empty", or empty when there is no floppy drive.
std::string floppy_status();

// The folder of the file the program last created on a fixed disk: its host folder, its DOS
// folder ("C:\QEL"), and how many attention signals the speaker had sounded by then. Empty
// host_folder when there was none since reset.
struct CreatedOnFixedDisk {
  std::string host_folder;
  std::string dos_folder;
  unsigned attention_signals = 0;
};
CreatedOnFixedDisk last_created_on_fixed_disk();

// Called with the DOS folder and the attention signals sounded after each file the program
// creates on a fixed disk (nullptr: nothing is called); last_created_on_fixed_disk() has its
// host folder.
void set_fixed_disk_creation_hook(
    std::function<void(const std::string& dos_folder, unsigned attention_signals)> hook);

}  // namespace pc
