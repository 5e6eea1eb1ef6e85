// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's set-up as the command line gives it.
#pragma once

#include <string>
#include <vector>

namespace pc {

struct MachineOptions {
  std::string start_dir;                       // --start; empty: the working directory
  std::vector<std::string> floppies;           // --floppy A=SRC[,SRC...], as given
  std::vector<std::string> floppy_types;       // --floppy-type A=1.44M, as given
  std::vector<std::string> writable_floppies;  // --writable-floppy A, as given
  std::vector<std::string> hard_disks;         // --hd C=DIR[,free=SIZE], as given
  bool headless = false;
  std::string script;           // --script
  std::string screenshot;       // --screenshot
  std::string audio_out;        // --audio-out
  std::string midi_device;      // --midi-device fm|soundfont; empty: fm
  std::string fm_bank;          // --fm-bank
  std::string soundfont;        // --soundfont
  std::string launcher;         // --launcher
  bool launcher_given = false;  // --launcher was given (an empty one: the game's own file)
  std::string sound_card;       // --sound-card MODEL:A220,I5,D1,...
  int music_volume = 100;       // --music-volume 0-100
  int speaker_volume = 100;     // --speaker-volume 0-100
  std::string captions;         // --captions on|off; empty: on unless the reader reads Chinese
  bool demo = false;
  bool play = false;           // --play: start the installed game, not the setup
  bool desktop = false;        // --desktop: started from the desktop entry
  std::string play_dir;        // --play DIR; empty: the installation on a --hd
  std::string invocation_dir;  // the host working directory the program was started in
};

}  // namespace pc
