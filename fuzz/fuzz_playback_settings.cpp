// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the playback layer's CONFIG.INI: the SOUND= and DRIVE= lines it takes stay
// inside their buffers, and the driver it names (a good one is there) starts or is refused.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_machine.h"
#include "pc/alloc.h"
#include "pc/sbk/ctmidi.h"
#include "pc/sbk/driver_image.h"
#include "sound/playback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool driver_made = [] {
    auto image = pc::sbk::make_driver_image(0x0102, pc::sbk::CardModel::kSb16, "fuzz driver");
    fuzz::put_file("ctmidi.drv", image);
    return true;
  }();
  (void)driver_made;
  static bool started = (fuzz::start_machine(), true);
  (void)started;
  fuzz::put_file("config.ini", data, size);
  lpOrigin = nullptr;
  PrepareCTMIDIDrv();
  if (!std::memchr(BlasterEnv, 0, sizeof BlasterEnv) || !std::memchr(MidiDrv, 0, sizeof MidiDrv))
    __builtin_trap();
  if (dos::CTmidiDrv) dos::ctmdTerminate();
  dos::CTmidiDrv = nullptr;
  pc::release_far_memory();  // the driver's image, as at the end of a run
  lpOrigin = nullptr;
  return 0;
}
