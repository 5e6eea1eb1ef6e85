// SPDX-License-Identifier: GPL-2.0-or-later
// The window's CPU per presented frame (every thread of the process, the renderer's among
// them): a menu step, where a highlight bar moves and a few rows change, beside a palette
// change, where every row does, as every frame did when the whole texture went up each
// time. Needs a display (scripts/bench.sh gives it a virtual one when there is none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/window/window_host.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// A window at twice the screen's size over a screen that looks like a menu.
std::unique_ptr<host::WindowHost> menu_window(benchmark::State& state) {
  pc::set_host(nullptr);
  pc::reset_machine();
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pc::vga().set_pixel(x, y, (x / 8 + y / 16) & 15);
  for (int item = 0; item < 4; ++item) {
    bgi::setfillstyle(bgi::SOLID_FILL, 1);
    bgi::bar(220, 200 + item * 40, 420, 223 + item * 40);
  }
  host::WindowSettings s;
  s.scale = 2;
  s.audio = false;
  std::string error;
  std::unique_ptr<host::WindowHost> window;
  // A virtual display that has just started may not take connections yet.
  for (int attempt = 0; attempt < 20 && !window && host::display_available(); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    host::WindowSettings settings;
    settings.scale = s.scale;
    settings.audio = false;
    window = host::WindowHost::open(std::move(settings), error);
  }
  if (!window) state.SkipWithError(("no window: " + error).c_str());
  if (window) pc::set_host(window.get());
  return window;
}

void BM_WindowFrameMenuStep(benchmark::State& state) {
  auto window = menu_window(state);
  if (!window) return;
  int item = 0;
  auto frames = window->presented().frames;
  for (auto _ : state) {
    // The highlight leaves one item and lights the next, as Down does in the menu.
    bgi::setfillstyle(bgi::SOLID_FILL, 1);
    bgi::bar(220, 200 + item * 40, 420, 223 + item * 40);
    item = (item + 1) % 4;
    bgi::setfillstyle(bgi::SOLID_FILL, 14);
    bgi::bar(220, 200 + item * 40, 420, 223 + item * 40);
    window->poll_keys();
  }
  if (window->presented().frames - frames < static_cast<std::uint64_t>(state.iterations()))
    state.SkipWithError("a step was not presented");
  pc::set_host(nullptr);
}
BENCHMARK(BM_WindowFrameMenuStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_WindowFrameEveryRow(benchmark::State& state) {
  auto window = menu_window(state);
  if (!window) return;
  int entry = 0;
  for (auto _ : state) {
    entry ^= 1;  // colour 0 shows another entry: every row looks different
    bgi::setpalette(0, entry ? 56 : 0);
    window->poll_keys();
  }
  pc::set_host(nullptr);
}
BENCHMARK(BM_WindowFrameEveryRow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
