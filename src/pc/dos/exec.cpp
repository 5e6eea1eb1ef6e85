// SPDX-License-Identifier: GPL-2.0-or-later
// execl: the program replaces itself with the host file behind a DOS file, or with the
// --launcher program (DOSBox given a configuration of its own; any other given the file's
// arguments), in the file's host directory.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos/drive_table.h"
#include "pc/game/dosbox_config.h"
#include "pc/game/private_files.h"
#include "pc/handover.h"
#include "pc/machine.h"
#include "pc/process.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

std::function<void()> before_exec;
std::string launcher;

MachinePart exec_part(
    "program execution", [] { launcher.clear(); },
    [](const MachineOptions& o) {
      launcher = o.launcher;
      return std::string{};
    });

int refuse(const std::string& why) {
  std::fprintf(stderr, "quorvex-setup: cannot start the game: %s\n", why.c_str());
  return -1;
}

bool is_dos_program(const std::string& host) {
  char magic[2] = {};
  std::ifstream in(host, std::ios::binary);
  in.read(magic, 2);
  return in.gcount() == 2 &&
         ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M'));
}

// One configuration file per installation folder, so runs of different games do not meet.
std::string conf_name(const std::string& game_dir) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : game_dir) h = (h ^ c) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof name, "dosbox-%016llx.conf", static_cast<unsigned long long>(h));
  return name;
}

std::string dos_dir_of(const DosPath& file) {
  std::string dir;
  for (std::size_t i = 0; i + 1 < file.size(); ++i) dir += "\\" + file[i];
  return dir.empty() ? "\\" : dir;
}

// The host side of the hand-over: what to run, with which arguments, from which folder.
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

Start dosbox_start(Medium& medium, const ResolvedPath& r, const std::string& host,
                   const game::GameSound& sound) {
  std::string why;
  std::string folder = game::private_folder(&why);
  if (folder.empty()) return failed(why);
  game::DosboxGame g;
  g.drive_root = medium.host_path({});
  g.dos_dir = dos_dir_of(r.path);
  g.program = fs::path(host).filename().string();
  g.captures = folder + "/capture";
  g.description = fs::path(host).parent_path().string();
  g.sound = sound;
  std::string text = game::dosbox_config(g, &why);
  if (text.empty()) return failed(why);
  std::string conf = folder + "/" + conf_name(g.description);
  if (!game::write_file_safely(conf, text, &why)) return failed(why);
  // DOSBox writes its captures relative to where it runs: not into the game's folder.
  return {launcher, game::dosbox_arguments(launcher, conf), folder, {}};
}

// What every launcher (and the game itself) finds in its environment.
void describe_game(const std::string& host, const game::GameSound& sound) {
  ::setenv("QUORVEX_GAME", host.c_str(), 1);
  ::setenv("QUORVEX_BLASTER", sound.blaster.c_str(), 1);
  ::setenv("QUORVEX_SBTYPE", sound.sbtype.c_str(), 1);
}

}  // namespace

void set_before_exec(std::function<void()> hook) {
  before_exec = std::move(hook);
}
void set_launcher(std::string program) {
  launcher = std::move(program);
}

}  // namespace pc

namespace dos {

int execl(const char* path, const char* arg0, ...) {
  namespace fs = std::filesystem;
  std::vector<std::string> args;
  if (arg0) {
    args.emplace_back(arg0);
    std::va_list list;
    va_start(list, arg0);
    while (const char* a = va_arg(list, const char*)) args.emplace_back(a);
    va_end(list);
  }
  pc::ResolvedPath r = pc::resolve_path(path);
  if (r.error || r.path.empty())
    return pc::refuse(std::string("no such file: ") + (path ? path : ""));
  auto medium = pc::drive_table().drive(r.drive).medium();
  if (!medium)
    return pc::refuse(std::string(1, static_cast<char>('A' + r.drive)) + ": has no disk");
  std::string host = medium->host_path(r.path);
  std::error_code ec;
  if (host.empty() || !fs::is_regular_file(host, ec))
    return pc::refuse(std::string(path) + " is not a file on a host folder");

  const std::string game_dir = fs::path(host).parent_path().string();
  pc::game::GameSound sound = pc::game::game_sound_of_folder(game_dir);
  if (!sound.problem.empty())
    std::fprintf(stderr, "quorvex-setup: %s; the game is given no sound card\n",
                 sound.problem.c_str());

  pc::Start start;
  if (pc::launcher.empty()) {
    start = {host, args.empty() ? std::vector<std::string>{host} : args, game_dir, {}};
  } else if (pc::game::is_dosbox(pc::launcher)) {
    start = pc::dosbox_start(*medium, r, host, sound);
    if (!start.error.empty()) return pc::refuse(start.error);
  } else {
    start = {pc::launcher, {pc::launcher}, game_dir, {}};
    start.argv.insert(start.argv.end(), args.begin(), args.end());
  }
  std::vector<char*> argv;
  for (auto& a : start.argv) argv.push_back(a.data());
  argv.push_back(nullptr);

  if (pc::before_exec) pc::before_exec();
  pc::describe_game(host, sound);
  std::fflush(nullptr);
  fs::path old_dir = fs::current_path(ec);
  if (::chdir(start.folder.c_str()) != 0)
    return pc::refuse("cannot enter " + start.folder + ": " + std::strerror(errno));
  if (pc::launcher.empty())
    ::execv(start.program.c_str(), argv.data());
  else
    ::execvp(start.program.c_str(), argv.data());
  int err = errno;
  if (!old_dir.empty()) {
    if (::chdir(old_dir.c_str()) != 0) { /* stays in the game's folder */
    }
  }
  std::string why = start.program + ": " + std::strerror(err);
  if (pc::launcher.empty() && pc::is_dos_program(host))
    why += "; it is a DOS program: try --launcher dosbox";
  else if (!pc::launcher.empty() && pc::game::is_dosbox(pc::launcher) && err == ENOENT)
    why += " (on Debian: apt install dosbox)";
  return pc::refuse(why);
}

}  // namespace dos
