// SPDX-License-Identifier: GPL-2.0-or-later
// Whole processes, headless: the program from its start to the first main menu (its script
// is empty) and to quitting from it, beside an empty main() of the same build, its floor.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs argv[0] with the outputs thrown away; its exit status, or -1.
int run_quietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 1, 0);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &status, 0);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&quiet);
  return status;
}

void run_each_time(benchmark::State& state, const std::vector<std::string>& args, int expect) {
  for (auto _ : state)
    if (run_quietly(args) != expect) {
      state.SkipWithError("the program did not end as expected");
      break;
    }
}

const std::string kStart = std::string(QUORVEX_BINARY_DIR) + "/demo/start";

void BM_StartUpToFirstMenu(benchmark::State& state) {
  run_each_time(state, {QUORVEX_EXE, "--headless", "--start", kStart}, 4);  // 4: at the menu
}
BENCHMARK(BM_StartUpToFirstMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartToQuit(benchmark::State& state) {
  // Leaving from the first menu: nothing is installed, so no game starts.
  std::filesystem::path script = std::filesystem::temp_directory_path() / "bench-quit.txt";
  std::ofstream(script) << "key Down x2\nkey Enter\n";
  run_each_time(state,
                {QUORVEX_EXE, "--headless", "--start", kStart, "--script", script.string(),
                 "--launcher", "true"},
                0);
  std::filesystem::remove(script);
}
BENCHMARK(BM_StartToQuit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyMain(benchmark::State& state) {
  run_each_time(state, {EMPTY_MAIN_EXE}, 0);
}
BENCHMARK(BM_EmptyMain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
