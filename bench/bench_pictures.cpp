// SPDX-License-Identifier: GPL-2.0-or-later
// The two picture loaders on the demo pictures, read through the DOS file services.
#include <benchmark/benchmark.h>

#include <string>

#include "pc/drives.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "screen/pictures.h"

namespace {

// Both benchmarks call this before their timed loop, so neither depends on what the other left
// behind. The order matters: the reset comes before the drives are configured, and graphics start
// last. A non-empty result from configure_drives counts as failure, and graphics are then never
// started.
bool start() {
  pc::set_host(nullptr);
  pc::reset_machine();
  pc::MachineOptions o;
  o.start_dir = std::string(QUORVEX_BINARY_DIR) + "/demo/start";
  if (!pc::configure_drives(o).empty()) return false;
  // With DETECT, initgraph picks the driver and mode itself, so the 0 is no request.
  int driver = bgi::DETECT, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  return true;
}

void BM_Showpcx1Title(benchmark::State& state) {
  if (!start()) {
    state.SkipWithError("demo start directory missing");
    return;
  }
  for (auto _ : state) Showpcx1(0, 0, "game.pcx");
  // Each pass counts as 307,200 items, giving a pixels-per-second rate.
  state.SetItemsProcessed(state.iterations() * 640 * 480);  // pixels
}
BENCHMARK(BM_Showpcx1Title)->Unit(benchmark::kMicrosecond);

void BM_Showpcx3Installation(benchmark::State& state) {
  if (!start()) {
    state.SkipWithError("demo start directory missing");
    return;
  }
  // No item count is set here, so this row reports only time per call.
  for (auto _ : state) Showpcx3(200, 124, "game1.pcx");
}
BENCHMARK(BM_Showpcx3Installation)->Unit(benchmark::kMicrosecond);

}  // namespace
