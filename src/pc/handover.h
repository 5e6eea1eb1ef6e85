// SPDX-License-Identifier: GPL-2.0-or-later
// The hand-over to another program (execl): the machine finds the host file behind the DOS
// file; the host decides how that file is started in place of this process.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pc {

struct HandOver {
  std::string host_file;          // the host file behind the DOS path
  std::string drive_root;         // the host folder of the drive's root
  std::string dos_dir;            // the file's DOS directory, e.g. "\QEL"
  std::vector<std::string> args;  // execl's arguments, arg0 first
};

// Replaces the process; returns only when that failed, with -1, having said why on standard
// error.
using HandOverHandler = std::function<int(const HandOver&)>;

// The host's way of starting a program; nullptr (the power-on state of a bare machine) makes
// execl fail.
void set_hand_over(HandOverHandler handler);

}  // namespace pc
