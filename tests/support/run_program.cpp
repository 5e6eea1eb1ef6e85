// SPDX-License-Identifier: GPL-2.0-or-later
// Spawning the executable with its standard output and error captured in files.
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

// Starts the executable as a child process with its own arguments, environment and working
// directory, waits for it to end and returns its exit status with what it wrote. Output goes to
// files in a temporary directory that lasts for one call, so they are read back before run_quorvex
// returns.
extern char** environ;

namespace qtest {
namespace {
// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

ProgramRun run_quorvex(const std::vector<std::string>& args, const std::string& dir,
                       bool unset_display, const std::vector<std::string>& extra_env) {
  TempDir capture;
  std::string out_path = capture.file("out"), err_path = capture.file("err");
  std::vector<std::string> argv_s = {QUORVEX_EXE};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // These pointers lead into the strings of argv_s, which must not change from here until the
  // spawn. The list ends in a null pointer, as posix_spawn requires; envp is built the same way.
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The user's own machine file stays out of the tests unless a test gives one.
  std::vector<std::string> extra = extra_env;
  bool config_given = false;
  for (const auto& x : extra) config_given |= x.rfind("XDG_CONFIG_HOME=", 0) == 0;
  // Only a path is named here; the folder itself is not created.
  if (!config_given) extra.push_back("XDG_CONFIG_HOME=" + capture.file("config"));
  // An extra entry replaces the variable of that name: the first one found is the one read.
  auto replaced = [&](const char* entry) {
    for (const auto& x : extra) {
      std::size_t eq = x.find('=');
      // The comparison takes in the '=', so an extra "HOME=/x" replaces "HOME=..." but leaves
      // "HOMEPAGE=..." alone.
      if (eq != std::string::npos && std::strncmp(entry, x.c_str(), eq + 1) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    if (unset_display &&
        (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0))
      continue;
    if (replaced(*e)) continue;
    env_s.emplace_back(*e);
  }
  // Extras are added after the filtering, so a DISPLAY given in extra_env reaches the child even
  // with unset_display.
  env_s.insert(env_s.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // File actions run in the order added: both outputs are opened before the child changes
  // directory.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  ProgramRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    // A child ended by a signal gives -1, the same value the run keeps when the spawn itself
    // fails.
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  return run;
}

// A final line without a line end still counts: "a\nb" and "a\nb\n" both give two lines, and an
// empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) out.push_back(line);
  return out;
}

}  // namespace qtest
