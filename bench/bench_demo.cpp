// SPDX-License-Identifier: GPL-2.0-or-later
// The headless demo as the README's first command runs it (install from three images, set
// the card, a tune, quit) with its 15 snaps, beside the same run with no snap: the second is
// what the snaps cost. Whole processes; the game's start is left out (--launcher true).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "host/demo/demo_machine.h"
#include "host/png_bands.h"
#include "host/screenshot.h"
#include "libpng_snap.h"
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

// The demo's own 15 screens, read back from a first run, in the order it snapped them.
struct DemoScreens {
  DemoData data;
  std::vector<host::IndexedImage> screens;
  std::string error;
  DemoScreens() {
    if (data.run("") < 0) {
      error = "the demo did not run";
      return;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(data.root))
      if (e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());  // named by their place in the run
    for (const auto& f : files) screens.push_back(host::read_indexed_png(f.string()));
    if (screens.empty() || !screens[0].error.empty()) error = "no snap of the demo to read";
    fs::create_directories(data.root / "out");
  }
};

// Snaps as a run script takes them (encoded, written beside, renamed into place; the flush
// comes at the run's end and is timed apart), the screens of the demo in turn. prepare may
// change a screen before it is snapped; snap writes it to path.
template <typename Prepare, typename Snap>
void time_snaps(benchmark::State& state, Prepare prepare, Snap snap) {
  DemoScreens demo;
  if (!demo.error.empty()) {
    state.SkipWithError(demo.error.c_str());
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    host::IndexedImage& s = demo.screens[i % demo.screens.size()];
    prepare(&s, i);
    ++i;
    std::string path = (demo.data.root / "out" / ("s" + std::to_string(i % 15) + ".png")).string();
    if (!snap(path, s)) {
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
  state.counters["screens"] = static_cast<double>(demo.screens.size());
  double bytes = 0, files = 0;
  for (const auto& e : fs::directory_iterator(demo.data.root / "out")) {
    bytes += static_cast<double>(e.file_size());
    ++files;
  }
  if (files > 0) state.counters["KB_a_file"] = bytes / files / 1000;
}

void as_it_is(host::IndexedImage*, std::size_t) {}

// The first pixel of every band's first row toggled at each snap: no band is as it was.
void every_band_changed(host::IndexedImage* s, std::size_t i) {
  for (int y = 0; y < s->height; y += host::kPngBandRows)
    s->indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->width)] ^=
        static_cast<std::uint8_t>(1 + i % 2);
}

bool snap(const std::string& path, const host::IndexedImage& s) {
  return host::write_indexed_png(path, s.width, s.height, s.indices.data(), s.palette, true)
      .empty();
}

void BM_SnapOfDemoScreens(benchmark::State& state) {
  time_snaps(state, as_it_is, snap);
}
BENCHMARK(BM_SnapOfDemoScreens)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_SnapEveryBandChanged(benchmark::State& state) {
  time_snaps(state, every_band_changed, snap);
}
BENCHMARK(BM_SnapEveryBandChanged)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The same snaps through libpng as they were encoded before.
void BM_SnapThroughLibpng(benchmark::State& state) {
  time_snaps(state, as_it_is, bench::write_snap_through_libpng);
}
BENCHMARK(BM_SnapThroughLibpng)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The parts of a snap: the encoding alone (into memory), and the file alone (the encoded
// bytes written beside the name and renamed into place).
void BM_SnapEncodingOnly(benchmark::State& state) {
  std::vector<std::uint8_t> bytes;
  time_snaps(state, every_band_changed, [&](const std::string&, const host::IndexedImage& s) {
    return host::encode_indexed_png(s.width, s.height, s.indices.data(), s.palette.data(),
                                    static_cast<int>(s.palette.size()), &bytes)
        .empty();
  });
}
BENCHMARK(BM_SnapEncodingOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_SnapFileOnly(benchmark::State& state) {
  std::vector<std::uint8_t> bytes;
  time_snaps(
      state,
      [&](host::IndexedImage* s, std::size_t) {
        state.PauseTiming();
        host::encode_indexed_png(s->width, s->height, s->indices.data(), s->palette.data(),
                                 static_cast<int>(s->palette.size()), &bytes);
        state.ResumeTiming();
      },
      [&](const std::string& path, const host::IndexedImage&) {
        host_output::PendingFile out;
        return out.open(path).empty() &&
               std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) == bytes.size() &&
               out.commit_unflushed().empty();
      });
}
BENCHMARK(BM_SnapFileOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
