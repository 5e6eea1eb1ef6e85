// SPDX-License-Identifier: GPL-2.0-or-later
// The window's CPU per presented frame (every thread of the process, the renderer's among
// them): a menu step, where a highlight bar moves and a few rows change, beside a palette
// change, where every row does, as every frame did when the whole texture went up each
// time. Beside them, the floor: a minimal SDL program's frame, the same 640 x 480 texture (the
// same 48 rows sent) drawn to a window of the same size with nearest pixels and presented.
// Each runs with SDL's default renderer (under Xvfb, OpenGL through Mesa's llvmpipe) and with
// its software renderer (/1). Needs a display (scripts/bench.sh gives it a virtual one when
// there is none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/window/sdl_library.h"
#include "host/window/window_host.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// range(0) 1: SDL's software renderer, drawing into the window's surface; 0: its default.
void choose_renderer(const benchmark::State& state) {
  if (state.range(0)) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  } else {
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  }
}

// A window at twice the screen's size over a screen that looks like a menu.
std::unique_ptr<host::WindowHost> menu_window(benchmark::State& state) {
  choose_renderer(state);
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
BENCHMARK(BM_WindowFrameMenuStep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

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
BENCHMARK(BM_WindowFrameEveryRow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The floor of a frame: what any SDL program pays to show a 640 x 480 picture at scale 2.
void BM_MinimalSdlFrame(benchmark::State& state) {
  choose_renderer(state);
  std::string error;
  if (!host::display_available() || !host::load_sdl(&error) ||
      host::sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  const auto& sdl = host::sdl();
  SDL_Window* window =
      sdl.CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
  SDL_Renderer* renderer = window ? sdl.CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, 640, 480)
                                  : nullptr;
  if (!texture) {
    state.SkipWithError("no texture");
  } else {
    std::vector<std::uint32_t> pixels(640 * 480, 0xFF0000AAu);
    sdl.UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
    int item = 0;
    for (auto _ : state) {
      SDL_Event e;
      while (sdl.PollEvent(&e)) {
      }
      for (int bar : {item, (item + 1) % 4}) {
        SDL_Rect rows{0, 200 + bar * 40, 640, 24};
        sdl.UpdateTexture(texture, &rows, pixels.data() + rows.y * 640, 640 * 4);
      }
      item = (item + 1) % 4;
      sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
      sdl.RenderClear(renderer);
      sdl.RenderCopy(renderer, texture, nullptr, nullptr);
      sdl.RenderPresent(renderer);
    }
  }
  if (texture) sdl.DestroyTexture(texture);
  if (renderer) sdl.DestroyRenderer(renderer);
  if (window) sdl.DestroyWindow(window);
}
BENCHMARK(BM_MinimalSdlFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
