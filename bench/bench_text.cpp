// SPDX-License-Identifier: GPL-2.0-or-later
// Glyph drawing: Chi over the menu title (mixed single bytes and Big5) with the demo glyph
// files, counted in glyphs a second, and the lookups alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "text/chi.h"
#include "texts/install_menu.h"

namespace {

// Measures Chi and the glyph lookups on the demo glyph files. Each benchmark calls load() before
// its timed loop and skips itself when a file is missing or empty. These strings own the bytes:
// load() points the text code's global buffers into them, so they must stay alive and unchanged
// while glyphs are drawn.
std::string word, asc, spc, std_table;

std::string slurp(const std::string& name) {
  // A file that cannot be opened yields an empty string, which load() takes as missing.
  std::ifstream in(std::string(QUORVEX_BINARY_DIR) + "/demo/start/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool load() {
  pc::set_host(nullptr);
  pc::reset_machine();
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  word = slurp("word"), asc = slurp("asc.1"), spc = slurp("spc.1"), std_table = slurp("std.1");
  if (word.empty() || asc.empty() || spc.empty() || std_table.empty()) return false;
  buf = reinterpret_cast<unsigned char*>(word.data());
  size1 = static_cast<std::int32_t>(word.size());
  PicBuf1 = reinterpret_cast<unsigned char*>(asc.data());
  PicLen1 = static_cast<std::uint32_t>(asc.size());
  PicBuf2 = reinterpret_cast<unsigned char*>(spc.data());
  PicLen2 = static_cast<std::uint32_t>(spc.size());
  PicBuf3 = reinterpret_cast<unsigned char*>(std_table.data());
  PicLen3 = static_cast<std::uint32_t>(std_table.size());
  // IndexChi takes no arguments, so the buffers and lengths are set before it runs.
  IndexChi();
  return true;
}

// Steps two bytes for a lead byte above 0x80 and one otherwise: 41 A4 40 (hex) counts as 2 glyphs.
// A lead byte must have its second byte, or the step would pass the terminating zero.
int glyphs_in(const char* s) {
  int n = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p; ++n) p += *p > 0x80 ? 2 : 1;
  return n;
}

void BM_ChiMenuTitle(benchmark::State& state) {
  if (!load()) {
    state.SkipWithError("demo glyph files missing");
    return;
  }
  int glyphs = glyphs_in(MenuTitle);
  for (auto _ : state) Chi(MenuTitle, 200, 126, 11, 14);
  state.SetItemsProcessed(state.iterations() * glyphs);  // items/s = glyphs per second
}
BENCHMARK(BM_ChiMenuTitle);

void BM_ChiTransparent(benchmark::State& state) {
  if (!load()) {
    state.SkipWithError("demo glyph files missing");
    return;
  }
  int glyphs = glyphs_in(MenuTitle);
  // Only the last argument differs from BM_ChiMenuTitle, 16 for 14, so the two rates compare
  // directly.
  for (auto _ : state) Chi(MenuTitle, 200, 126, 11, 16);
  state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_ChiTransparent);

void BM_Lookups(benchmark::State& state) {
  if (!load()) {
    state.SkipWithError("demo glyph files missing");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(AscTrans('z'));
    benchmark::DoNotOptimize(SpcTrans(0xA3, 0x43));
    benchmark::DoNotOptimize(StdTrans(0xB5, 0xB2));
  }
  // Three lookups per iteration, so items per second counts single lookups.
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_Lookups);

}  // namespace
