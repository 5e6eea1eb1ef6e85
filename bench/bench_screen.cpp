// SPDX-License-Identifier: GPL-2.0-or-later
// Screen work per frame and per operation: planar-to-RGB conversion for presentation, the
// indexed conversion behind screenshots, putimage of a glyph-sized block, getimage, and a
// full-screen bar.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// Times screen drawing and conversion calls through Google Benchmark. Each benchmark first calls
// this function, which resets the machine, enters graphics mode and fills the 640x480 screen with
// a pattern. That happens before the timed loop, so no benchmark depends on what another drew. The
// loop then repeats its operation, and DoNotOptimize or ClobberMemory keeps the compiler from
// dropping the results.
void busy_screen() {
  pc::set_host(nullptr);
  pc::reset_machine();
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  // Neighbours differ by 7 modulo 16, and 7 is odd, so any 16 pixels in a row hold all 16 colours:
  // row 0 starts 0, 7, 14, 5.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pc::vga().set_pixel(x, y, (x * 7 + y * 3) & 15);
}

void BM_ToArgb(benchmark::State& state) {
  busy_screen();
  std::vector<std::uint32_t> frame(640 * 480);
  for (auto _ : state) {
    pc::vga().to_argb(frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToArgb)->Unit(benchmark::kMicrosecond);

void BM_ToIndexed(benchmark::State& state) {
  busy_screen();
  std::vector<std::uint8_t> frame(640 * 480);
  for (auto _ : state) {
    pc::vga().to_indexed(frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_ToIndexed)->Unit(benchmark::kMicrosecond);

// A 16x15 block (a Big5 glyph cell) at a byte-aligned and at an unaligned column.
void BM_PutImage16x15(benchmark::State& state) {
  busy_screen();
  // Corners are inclusive: 0 to 15 is 16 columns, 0 to 14 is 15 rows.
  std::vector<std::uint8_t> block(bgi::imagesize(0, 0, 15, 14));
  bgi::getimage(100, 100, 115, 114, block.data());
  int x = static_cast<int>(state.range(0)), op = static_cast<int>(state.range(1));
  for (auto _ : state) {
    bgi::putimage(x, 200, block.data(), op);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutImage16x15)
    ->Args({240, bgi::COPY_PUT})
    ->Args({243, bgi::COPY_PUT})
    ->Args({243, bgi::OR_PUT})
    ->Args({243, bgi::AND_PUT})
    ->Unit(benchmark::kNanosecond);

void BM_GetImage16x15(benchmark::State& state) {
  busy_screen();
  std::vector<std::uint8_t> block(bgi::imagesize(0, 0, 15, 14));
  for (auto _ : state) {
    // Column 243 lies 3 pixels past the byte boundary at 240, so columns 243 to 258 touch three
    // bytes of a plane's row, where an aligned block touches two.
    bgi::getimage(243, 100, 258, 114, block.data());
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_GetImage16x15)->Unit(benchmark::kNanosecond);

// The dialogues save and restore areas like (230,170)-(410,310).
void BM_SaveRestoreDialogueArea(benchmark::State& state) {
  busy_screen();
  std::vector<std::uint8_t> block(bgi::imagesize(230, 170, 410, 310));
  for (auto _ : state) {
    bgi::getimage(230, 170, 410, 310, block.data());
    bgi::putimage(230, 170, block.data(), bgi::COPY_PUT);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SaveRestoreDialogueArea)->Unit(benchmark::kMicrosecond);

void BM_BarWholeScreen(benchmark::State& state) {
  busy_screen();
  int c = 0;
  for (auto _ : state) {
    // Cycles through colours 0 to 15, so each bar differs from the one before.
    bgi::setfillstyle(bgi::SOLID_FILL, c++ & 15);
    bgi::bar(0, 0, 639, 479);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BarWholeScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
