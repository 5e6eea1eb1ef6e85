// SPDX-License-Identifier: GPL-2.0-or-later
// The headless demo as the README's first command runs it (install from three images, set
// the card, a tune, quit) with its 15 snaps, beside the same run with no snap: the second is
// what the snaps cost. Whole processes; the game's start is left out (--launcher true).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "host/demo/demo_machine.h"
#include "host/screenshot.h"
#include "outfile/output_file.h"

namespace fs = std::filesystem;

namespace {

std::string q(const fs::path& p) {
  return "'" + p.string() + "'";
}

// A data folder of the demo's own, laid out by a first run outside the timing.
struct DemoData {
  fs::path root;
  DemoData() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("bench-demo-" + std::to_string(rd()));
    fs::create_directories(root);
  }
  ~DemoData() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  DemoData(const DemoData&) = delete;
  DemoData& operator=(const DemoData&) = delete;
  fs::path demo() const { return root / "quorvex-setup" / "demo"; }
  // Wall seconds of the demo with the arguments added, or -1 when it fails.
  double run(const std::string& extra) const {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + q(root) + " " +
                          q(QUORVEX_EXE) + " --demo --headless --launcher true " + extra +
                          " >/dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    auto t1 = std::chrono::steady_clock::now();
    return status == 0 ? std::chrono::duration<double>(t1 - t0).count() : -1.0;
  }
};

void time_runs(benchmark::State& state, const DemoData& data, const std::string& extra,
               const fs::path& clear) {
  if (data.run(extra) < 0) {  // lays the demo out
    state.SkipWithError("the demo did not run");
    return;
  }
  for (auto _ : state) {
    if (!clear.empty()) {
      std::error_code ec;
      fs::remove_all(clear, ec);
      fs::create_directories(clear);
    }
    double s = data.run(extra);
    if (s < 0) {
      state.SkipWithError("the demo did not run");
      break;
    }
    state.SetIterationTime(s);
  }
}

void BM_HeadlessDemo(benchmark::State& state) {
  DemoData data;
  time_runs(state, data, "", {});
}
BENCHMARK(BM_HeadlessDemo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_HeadlessDemoWithoutSnaps(benchmark::State& state) {
  DemoData data;
  // The built-in script without its snap lines; given as --script, the demo leaves the hard
  // disk as it is, so each run empties it first, as the built-in run does.
  std::istringstream all(host::demo_script(host::DemoLayout{}));
  std::ofstream script(data.root / "no-snaps.txt");
  for (std::string line; std::getline(all, line);)
    if (line.rfind("snap ", 0) != 0) script << line << "\n";
  script.close();
  time_runs(
      state, data,
      "--script " + q(data.root / "no-snaps.txt") + " --audio-out " + q(data.root / "sound.wav"),
      data.demo() / "hd");
}
BENCHMARK(BM_HeadlessDemoWithoutSnaps)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// One snap as a run script takes it (encoded, written beside, renamed into place; the flush
// comes at the run's end and is timed apart), over the screens of the demo's own 15 snaps.
void BM_SnapOfDemoScreens(benchmark::State& state) {
  DemoData data;
  if (data.run("") < 0) {
    state.SkipWithError("the demo did not run");
    return;
  }
  std::vector<host::IndexedImage> screens;
  for (const auto& e : fs::recursive_directory_iterator(data.root))
    if (e.path().extension() == ".png" && e.path().parent_path().filename() != "out")
      screens.push_back(host::read_indexed_png(e.path().string()));
  if (screens.empty() || !screens[0].error.empty()) {
    state.SkipWithError("no snap of the demo to read");
    return;
  }
  fs::create_directories(data.root / "out");
  std::size_t i = 0;
  for (auto _ : state) {
    const host::IndexedImage& s = screens[i++ % screens.size()];
    std::string path = (data.root / "out" / ("s" + std::to_string(i % 15) + ".png")).string();
    if (!host::write_indexed_png(path, s.width, s.height, s.indices.data(), s.palette, true)
             .empty()) {
      state.SkipWithError("the snap cannot be written");
      break;
    }
    if (i % 15 == 0) {
      state.PauseTiming();
      host_output::flush_committed();
      state.ResumeTiming();
    }
  }
  host_output::flush_committed();
  state.counters["screens"] = static_cast<double>(screens.size());
}
BENCHMARK(BM_SnapOfDemoScreens)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
