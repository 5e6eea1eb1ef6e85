// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a MIDI driver file: its header is read within the bytes there are, the loader
// takes it through the DOS file services, and the library's calls on it stay inside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_machine.h"
#include "pc/alloc.h"
#include "pc/sbk/ctmidi.h"
#include "pc/sbk/driver_image.h"
#include "sound/playback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::sbk::DriverInfo info = pc::sbk::inspect_driver(data, size);
  if (info.ours && size < pc::sbk::kDriverHeaderBytes) __builtin_trap();
  if (info.description.size() > size) __builtin_trap();

  static bool started = (fuzz::start_machine(), true);
  (void)started;
  fuzz::put_file("fuzz.drv", data, size);
  char* origin = nullptr;
  char* image = sbkLoadDriver("FUZZ.DRV", 0, &origin);
  if (image) {
    if (std::memcmp(image, data, size) != 0) __builtin_trap();
    dos::CTmidiDrv = image;
    dos::ctmdGetDrvVer();
    if (dos::ctmdGetEnvSettings("A220 I5 D1 H5 P330 T6 ") == 0) {
      dos::ctmdInit();
      dos::ctmdTerminate();
    }
    dos::CTmidiDrv = nullptr;
  } else if (origin) {
    __builtin_trap();  // a refused driver leaves no block behind
  }
  pc::release_far_memory();
  return 0;
}
