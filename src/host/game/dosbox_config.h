// SPDX-License-Identifier: GPL-2.0-or-later
// Starting the installed game in DOSBox: which launchers are DOSBox, and the configuration
// file that mounts the installation, sets up the chosen card and runs the game.
#pragma once

#include <string>
#include <vector>

#include "host/game/game_sound.h"

namespace host::game {

// No control character: the text can stand on a line of DOSBox's configuration.
bool plain_line(const std::string& text);

// dosbox, dosbox-staging or dosbox-x, by the file name of the launcher.
bool is_dosbox(const std::string& launcher);

struct DosboxGame {
  std::string drive_root;   // host folder of the drive the game was installed to: DOSBox's C:
  std::string dos_dir;      // the installation directory on it, "\QEL"
  std::string program;      // the game file's host name, "QEL1.EXE"
  std::string captures;     // host folder for DOSBox's screenshots and recordings, or none
  std::string description;  // the game's host folder, for the file's first line
  GameSound sound;
  // The last line: DOSBox ends with the game; the page's DOSBox says so instead and stays, so
  // the page can still take the game's files from it.
  std::string after_game = "exit";
};

// The configuration text, or empty with a one-line reason when a path cannot be written into
// DOSBox's start-up commands.
std::string dosbox_config(const DosboxGame& game, std::string* error);

// The command line that runs DOSBox on a configuration file.
std::vector<std::string> dosbox_arguments(const std::string& launcher, const std::string& conf);

}  // namespace host::game
