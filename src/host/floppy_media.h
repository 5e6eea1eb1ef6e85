// SPDX-License-Identifier: GPL-2.0-or-later
// What the floppy drives are given before the machine is built: a set folder taken as its
// disks, a first disk's name finding the rest of its stack, and a word on media that are
// missing or cannot be install disks.
#pragma once

#include <string>
#include <vector>

#include "pc/options.h"

namespace host {

// The disks a single source stands for: a set folder's disks (disk1, disk2... or
// disk1.img...), or a first disk and the ones numbered after it beside it (game-disk1.img,
// game-disk2.img...; 1-9 or 01-99 at the same place of the name, the same extension, the
// same kind of entry). Anything else stands for itself.
std::vector<std::string> disks_of(const std::string& host_path);

// Rewrites each --floppy that names one source into the disks it stands for, and returns one
// English line for each drive or medium the installation will miss (no floppy, no hard
// disk, a floppy that is neither a disk image nor a disk or set folder), naming the option
// that mends it. Paths are taken from options.invocation_dir.
std::vector<std::string> settle_floppy_media(pc::MachineOptions& options);

}  // namespace host
