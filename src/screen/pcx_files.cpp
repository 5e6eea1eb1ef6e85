// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS handle calls and the block-buffered byte reader of the full-screen loader.
#include "pc/dos.h"
#include "screen/pictures.h"

unsigned char* fbf = nullptr;
unsigned fbfp = kPcxReadBuffer;

namespace {
unsigned fbf_filled = 0;  // bytes the last refill gave
}  // namespace

unsigned FFileOpen(const char* name, int /*mode*/) {
  // Opened for reading only: pictures may stand on read-only media.
  dos::Result r = dos::open_file(name, 0);
  if (r.carry) return 0;
  return r.ax;
}

unsigned FFileRead(unsigned handle, void* buffer, unsigned count) {
  dos::Result r = dos::read_handle(static_cast<std::uint16_t>(handle), buffer,
                                   static_cast<std::uint16_t>(count));
  return r.carry ? 0 : r.ax;
}

long FFileSeek(unsigned handle, int whence, long offset) {
  std::uint32_t position = 0;
  dos::Result r =
      dos::seek_handle(static_cast<std::uint16_t>(handle), static_cast<std::uint8_t>(whence),
                       static_cast<std::int32_t>(offset), &position);
  return r.carry ? -1 : static_cast<long>(position);
}

void FFileClose(unsigned handle) {
  dos::close_handle(static_cast<std::uint16_t>(handle));
}

int Fgetc(unsigned handle) {
  if (fbfp >= kPcxReadBuffer || fbfp >= fbf_filled) {
    fbf_filled = FFileRead(handle, fbf, kPcxReadBuffer);
    fbfp = 0;
    // Past the end the old program handed out stale buffer bytes; the picture stops instead.
    if (fbf_filled == 0) {
      fbfp = kPcxReadBuffer;
      return -1;
    }
  }
  return fbf[fbfp++];
}
