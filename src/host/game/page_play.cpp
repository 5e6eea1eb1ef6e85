// SPDX-License-Identifier: GPL-2.0-or-later
// The page's DOSBox configuration, from the hand-over's description of the game.
#include "host/game/page_play.h"

#include <filesystem>
#include <system_error>

#include "host/game/dosbox_config.h"
#include "host/game/dosbox_mount.h"
#include "host/game/game_sound.h"
#include "host/game/hand_over.h"
#include "host/game/play.h"
#include "messages/messages.h"
#include "pc/options.h"

namespace host::game {
namespace {

namespace fs = std::filesystem;

// The run's own hand-over, when it went to a file still on c_root's drive.
bool handed_over_on(const pc::HandOver& r, const fs::path& root) {
  std::error_code ec;
  return !r.host_file.empty() && fs::path(r.drive_root).lexically_normal() == root &&
         fs::is_regular_file(r.host_file, ec);
}

}  // namespace

PagePlay page_play(const std::string& c_root) {
  PagePlay out;
  const fs::path root = fs::path(c_root).lexically_normal();
  pc::HandOver r = last_hand_over();
  if (!handed_over_on(r, root)) {
    pc::MachineOptions o;
    o.hard_disks = {"C=" + c_root};
    PlayRequest found = find_installation(o);
    if (!found.error.empty()) {
      out.error = msg::tr("there is no installation on C: to play (no QEL1.EXE in C:\\QEL)");
      return out;
    }
    r = found.hand_over;
  }
  const fs::path game_folder = fs::path(r.host_file).parent_path();
  GameSound sound = game_sound_of_folder(game_folder.string());
  out.note = sound.problem;
  DosboxGame g;
  // As natively: a DOS directory DOSBox cannot enter by name makes the game's folder C:.
  if (dosbox_takes(r.dos_dir)) {
    out.c_folder = r.drive_root;
    g.dos_dir = r.dos_dir;
  } else {
    out.c_folder = game_folder.string();
    g.dos_dir = "\\";
  }
  g.drive_root = ".";  // the page lays C:'s files where its DOSBox starts
  g.program = fs::path(r.host_file).filename().string();
  g.description = "C:" + g.dos_dir;
  g.sound = sound;
  g.after_game = std::string("echo ") + kGameEnded;
  out.conf = dosbox_config(g, &out.error);
  return out;
}

}  // namespace host::game
