// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a picture file for both loaders, read through the DOS file services from a
// start directory: nothing outside the screen or a buffer may be touched.
#include <cstddef>
#include <cstdint>

#include "fuzz_machine.h"
#include "screen/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::start_machine(true), true);
  (void)started;
  fuzz::put_file("game.pcx", data, size);
  Showpcx1(0, 0, "game.pcx");
  Showpcx3(200, 124, "game.pcx");
  Showpcx3(static_cast<int>(size % 640), static_cast<int>(size % 480), "game.pcx");
  return 0;
}
