// SPDX-License-Identifier: GPL-2.0-or-later
// The whole process, headless, from its start to the first main menu: it starts, loads the
// title picture and the glyph files, draws the menu and ends there (its script is empty).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace {

void BM_StartUpToFirstMenu(benchmark::State& state) {
  std::string start = std::string(QUORVEX_BINARY_DIR) + "/demo/start";
  const char* argv[] = {QUORVEX_EXE, "--headless", "--start", start.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 1, 0);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, QUORVEX_EXE, &quiet, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start the program");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 4) {  // 4: it waited at the menu
      state.SkipWithError("the program did not reach the menu");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_StartUpToFirstMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
