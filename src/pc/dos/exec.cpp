// SPDX-License-Identifier: GPL-2.0-or-later
// execl: the DOS file is found on its drive as a host file, which the host then starts.
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "messages/messages.h"
#include "pc/dos/drive_table.h"
#include "pc/handover.h"
#include "pc/process.h"

namespace pc {
namespace {

// A single slot shared by set_hand_over and execl, empty until a handler is set.
HandOverHandler& hand_over() {
  static HandOverHandler handler;
  return handler;
}

// Returns -1 in every case, so execl can report and fail in one statement.
int refuse(const std::string& why) {
  std::fprintf(stderr, "quorvex-setup: %s\n", msg::trf("cannot start the game: %s", {why}).c_str());
  return -1;
}

// "\QEL\GAME.EXE" gives "\QEL"; a file in the root gives "\".
std::string dos_dir_of(const DosPath& file) {
  std::string dir;
  for (std::size_t i = 0; i + 1 < file.size(); ++i) dir += "\\" + file[i];
  return dir.empty() ? "\\" : dir;
}

}  // namespace

void set_hand_over(HandOverHandler handler) {
  hand_over() = std::move(handler);
}

}  // namespace pc

namespace dos {

// The arguments must end with a null const char*, since the loop stops only there. With a null
// arg0 the rest is not read.
int execl(const char* path, const char* arg0, ...) {
  std::vector<std::string> args;
  if (arg0) {
    args.emplace_back(arg0);
    std::va_list list;
    va_start(list, arg0);
    while (const char* a = va_arg(list, const char*)) args.emplace_back(a);
    va_end(list);
  }
  pc::ResolvedPath r = pc::resolve_file_path(path);
  // A bare "\" resolves without error but has no components, so it is refused here.
  if (r.error || r.path.empty())
    return pc::refuse(msg::trf("no such file: %s", {path ? path : ""}));
  auto medium = pc::drive_table().drive(r.drive).medium();
  if (!medium)
    return pc::refuse(
        msg::trf("%s: has no disk", {std::string(1, static_cast<char>('A' + r.drive))}));
  std::string host = medium->host_path(r.path);
  std::error_code ec;
  if (host.empty() || !std::filesystem::is_regular_file(host, ec))
    return pc::refuse(msg::trf("%s is not a file on a host folder", {path}));
  if (!pc::hand_over()) return pc::refuse(msg::tr("this machine has no way to start a program"));
  // The handler gets the host file, the host path of the medium's root, the program's DOS
  // directory and the arguments; its answer becomes execl's result.
  return pc::hand_over()({host, medium->host_path({}), pc::dos_dir_of(r.path), std::move(args)});
}

}  // namespace dos
