// SPDX-License-Identifier: GPL-2.0-or-later
// The host side of execl: what to run, with which arguments, from which folder.
#include "host/game/hand_over.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/game/default_launcher.h"
#include "host/game/dosbox_config.h"
#include "host/game/dosbox_mount.h"
#include "host/game/game_sound.h"
#include "host/game/old_hand_overs.h"
#include "host/game/private_files.h"
#include "host/refusal_box.h"
#include "host/shown_text.h"
#include "messages/messages.h"
#include "pc/machine.h"

namespace host::game {
namespace {

namespace fs = std::filesystem;

std::function<bool()> before_exec;
std::string launcher;
bool launcher_chosen = false;  // else a DOSBox on PATH is looked for at the hand-over
// A headless run starts only a launcher it was given: one it found itself would run with
// nobody to see it (a DOSBox without a display waits in the terminal for ever).
bool headless_run = false;
pc::HandOver last_request;

pc::MachinePart exec_part(
    "program execution",
    [] {
      launcher.clear();
      launcher_chosen = false;
      headless_run = false;
    },
    [](const pc::MachineOptions& o) {
      choose_launcher(o);
      headless_run = o.headless;
      return std::string{};
    });

std::string dosbox_found() {
  const char* path = std::getenv("PATH");
  return dosbox_on_path(path ? path : "");
}

int refuse(const std::string& why) {
  say_refusal("cannot start the game: " + why);
  return -1;
}

// Opened without waiting: a named pipe put in the game's place is no DOS program.
bool is_dos_program(const std::string& host) {
  int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char magic[2] = {};
  bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, magic, 2) == 2;
  ::close(fd);
  return read && ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M'));
}

// One configuration file per installation folder, so runs of different games do not meet.
std::string conf_name(const std::string& game_dir) {
  return name_of_path("dosbox", game_dir) + ".conf";
}

// When error is not empty the other members are unset and must not be used.
struct Start {
  std::string program;
  std::vector<std::string> argv;
  std::string folder;
  std::string error;
};

Start failed(const std::string& why) {
  Start s;
  s.error = why;
  return s;
}

Start dosbox_start(const pc::HandOver& r, const GameSound& sound) {
  std::string why, origin;
  std::string folder = private_folder(&why, &origin);
  if (folder.empty()) return failed(why);
  if (!plain_line(folder))
    return failed(
        msg::trf("the folder for our files, %s (from %s), holds a control character: "
                 "DOSBox cannot be given it",
                 {shown(folder), origin}));
  const std::string game_folder = fs::path(r.host_file).parent_path().string();
  DosboxMount mount;
  if (!dosbox_mount({r.drive_root, r.dos_dir, game_folder, folder, origin}, &mount, &why))
    return failed(why);
  if (!mount.note.empty()) std::fprintf(stderr, "quorvex-setup: %s\n", mount.note.c_str());
  DosboxGame g;
  g.drive_root = mount.c_folder;
  g.dos_dir = mount.dos_dir;
  g.program = fs::path(r.host_file).filename().string();
  g.captures = folder + "/capture";
  g.description = game_folder;
  g.sound = sound;
  std::string text = dosbox_config(g, &why);
  if (text.empty()) return failed(why);
  std::string conf = folder + "/" + conf_name(g.description);
  if (!write_file_safely(conf, text, &why)) return failed(why);
  forget_old_hand_overs(folder);
  // DOSBox writes its captures relative to where it runs: not into the game's folder.
  return {launcher, dosbox_arguments(launcher, conf), folder, {}};
}

// What every launcher (and the game itself) finds in its environment.
void describe_game(const std::string& host, const GameSound& sound) {
  ::setenv("QUORVEX_GAME", host.c_str(), 1);
  ::setenv("QUORVEX_BLASTER", sound.blaster.c_str(), 1);
  ::setenv("QUORVEX_SBTYPE", sound.sbtype.c_str(), 1);
}

}  // namespace

const pc::HandOver& last_hand_over() {
  return last_request;
}

void set_before_exec(std::function<bool()> hook) {
  before_exec = std::move(hook);
}
void set_launcher(std::string program) {
  launcher = std::move(program);
  launcher_chosen = true;
}

void choose_launcher(const pc::MachineOptions& o) {
  launcher = o.launcher;
  // An empty --launcher still counts as chosen, which keeps start_game from searching PATH.
  launcher_chosen = o.launcher_given || !o.launcher.empty();
}

int start_game(const pc::HandOver& r) {
  last_request = r;
  const std::string& host = r.host_file;
  const std::string game_dir = fs::path(host).parent_path().string();
#ifndef __EMSCRIPTEN__  // the page starts nothing itself: its Play takes the hand-over
  if (!launcher_chosen && headless_run) {
    std::fprintf(stderr,
                 "quorvex-setup: a headless run starts no game; play it with: quorvex-setup "
                 "--play %s\n",
                 shown(game_dir).c_str());
    return 0;
  }
#endif
  GameSound sound = game_sound_of_folder(game_dir);
  if (!sound.problem.empty())
    std::fprintf(stderr, "quorvex-setup: %s\n",
                 msg::trf("%s; the game is given no sound card", {sound.problem}).c_str());

  if (!launcher_chosen) {
    // Only a DOS program needs DOSBox; a program of this computer (the demo's game) runs
    // as it is.
    bool dos_program = is_dos_program(host);
    launcher = dos_program ? dosbox_found() : std::string();
    launcher_chosen = true;
    std::fprintf(stderr, "quorvex-setup: %s\n",
                 default_launcher_line(launcher, dos_program).c_str());
  }
  Start start;
  if (launcher.empty()) {
    start = {host, r.args.empty() ? std::vector<std::string>{host} : r.args, game_dir, {}};
  } else if (is_dosbox(launcher)) {
    start = dosbox_start(r, sound);
    if (!start.error.empty()) return refuse(start.error);
  } else {
    // The game's file as it is named on the host (QEL1.EXE, where DOS asked for qel1.exe):
    // on Linux a launcher finds no other.
    start = {launcher, {launcher, fs::path(host).filename().string()}, game_dir, {}};
    if (!r.args.empty()) start.argv.insert(start.argv.end(), r.args.begin() + 1, r.args.end());
  }
  std::vector<char*> argv;
  for (auto& a : start.argv) argv.push_back(a.data());
  argv.push_back(nullptr);

  if (before_exec && !before_exec())
    return refuse(
        msg::tr("an output could not be written (the line above says which), so the "
                "game is not started"));
  describe_game(host, sound);
  std::fflush(nullptr);
  std::error_code ec;
  fs::path old_dir = fs::current_path(ec);
  if (::chdir(start.folder.c_str()) != 0)
    return refuse(msg::trf("cannot enter %s: %s", {start.folder, std::strerror(errno)}));
  if (launcher.empty())
    ::execv(start.program.c_str(), argv.data());
  else
    ::execvp(start.program.c_str(), argv.data());
  int err = errno;
  if (!old_dir.empty()) {
    if (::chdir(old_dir.c_str()) != 0) { /* stays in the game's folder */
    }
  }
  std::string why = start.program + ": " + std::strerror(err);
  if (launcher.empty() && is_dos_program(host)) {
    std::string dosbox = dosbox_found();
    why += dosbox.empty() ? "; it is a DOS program and no DOSBox is installed (on Debian: apt "
                            "install dosbox)"
                          : "; it is a DOS program: try --launcher " + dosbox;
  } else if (!launcher.empty() && is_dosbox(launcher) && err == ENOENT)
    why += " (on Debian: apt install dosbox)";
  return refuse(why);
}

}  // namespace host::game
