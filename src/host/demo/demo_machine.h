// SPDX-License-Identifier: GPL-2.0-or-later
// The demo machine of --demo: three demo floppies in A:, an empty hard disk C: and the demo
// start directory, laid out once in the user's data directory.
#pragma once

#include <string>

#include "host/data/data_dirs.h"
#include "pc/options.h"

namespace host {

struct DemoLayout {
  std::string root;       // the demo's folder in the data directory
  std::string start;      // the start directory
  std::string floppies;   // disk1.img .. disk3.img
  std::string hard_disk;  // C:
  std::string screens;    // the built-in run's screenshots
};

// $XDG_DATA_HOME/quorvex-setup/demo, or ~/.local/share/quorvex-setup/demo.
std::string demo_data_dir();

// Lays the demo out under root from the installed or built start files and floppy images
// unless a layout of this program version is already there. Returns an empty string or one
// line saying what is wrong.
std::string lay_out_demo(const DataDirs& from, const std::string& root, DemoLayout& layout);

// The run script the headless demo plays: install from the three floppies, set the card with
// its default choices, play the first tune for a few seconds, quit. Screenshots of each step
// go to layout.screens.
std::string demo_script(const DemoLayout& layout);

// Fills the options with the demo machine where the user gave nothing else (drives, start
// directory, launcher), after laying it out. A headless demo without --script gets the
// built-in script, a fresh, empty hard disk and, unless --audio-out is given, a WAV file
// beside its screenshots. Prints where things are on standard error.
std::string prepare_demo(pc::MachineOptions& options);

// --demo --play: the demo's hard disk (its only one) and, unless one is given, its launcher;
// nothing is emptied. An empty string or one line saying what is wrong.
std::string demo_play_options(pc::MachineOptions& options);

}  // namespace host
