// execl: the program replaces itself with the host file behind a DOS file, or with the
// --launcher program given that file's arguments, in the file's host directory.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos/drive_table.h"
#include "pc/handover.h"
#include "pc/machine.h"
#include "pc/process.h"

namespace pc {
namespace {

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
  namespace fs = std::filesystem;
  std::error_code ec;
  if (host.empty() || !fs::is_regular_file(host, ec))
    return pc::refuse(std::string(path) + " is not a file on a host folder");

  std::vector<std::string> argv_text;
  std::string program = pc::launcher.empty() ? host : pc::launcher;
  if (!pc::launcher.empty()) argv_text.push_back(pc::launcher);
  for (auto& a : args) argv_text.push_back(a);
  if (argv_text.empty()) argv_text.push_back(host);
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  if (pc::before_exec) pc::before_exec();
  std::fflush(nullptr);
  fs::path old_dir = fs::current_path(ec);
  if (::chdir(fs::path(host).parent_path().c_str()) != 0)
    return pc::refuse("cannot enter " + fs::path(host).parent_path().string() + ": " +
                      std::strerror(errno));
  if (pc::launcher.empty())
    ::execv(program.c_str(), argv.data());
  else
    ::execvp(program.c_str(), argv.data());
  int err = errno;
  if (!old_dir.empty()) {
    if (::chdir(old_dir.c_str()) != 0) { /* stays in the game's folder */
    }
  }
  return pc::refuse(program + ": " + std::strerror(err));
}

}  // namespace dos
