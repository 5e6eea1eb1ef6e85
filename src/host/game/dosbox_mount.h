// SPDX-License-Identifier: GPL-2.0-or-later
// What DOSBox's C: is and where the game is on it, for paths DOSBox cannot take as they are.
#pragma once

#include <string>

namespace host::game {

// DOSBox 0.74 aborts on a mounted path of 239 bytes or more; we stay well below.
constexpr std::size_t kDosboxPathBytes = 200;

// A name in our folder for what belongs to one host path: stem, a dash and 16 hex digits.
std::string name_of_path(const std::string& stem, const std::string& path);

// A host path DOSBox can be given as it is: printable ASCII without a quote, at most
// kDosboxPathBytes long.
bool dosbox_takes(const std::string& host_path);

struct DosboxPlace {
  std::string drive_root;   // the host folder of the drive the game was installed to
  std::string dos_dir;      // the installation directory on it, in DOS bytes
  std::string game_folder;  // the installation directory's host folder
  std::string our_folder;   // the private folder, where short links are made
  std::string our_origin;   // the variable our_folder comes from, for messages
};

struct DosboxMount {
  std::string c_folder;  // what DOSBox mounts as C:
  std::string dos_dir;   // where the game is on it
  std::string note;      // one line for the user when C: is not the drive itself, or empty
};

// C: is the drive and the game is in its DOS directory, unless that holds Big5 bytes: our
// host folders keep such names in UTF-8, which DOSBox shows as other DOS names, so C: is then
// the game's folder itself. A folder DOSBox cannot take is mounted through a short link in
// our folder. False with a one-line reason when even that cannot be done.
bool dosbox_mount(const DosboxPlace& place, DosboxMount* mount, std::string* error);

}  // namespace host::game
