// SPDX-License-Identifier: GPL-2.0-or-later
// Plane-wise save and restore of a screen area, for the dialogue that must not allocate.
#include "screen/region.h"

#include <cstdint>

#include "pc/vga.h"

namespace {

constexpr std::uint16_t kVideoSegment = 0xA000;

std::uint16_t read_u16le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// The index goes in the low byte and the data in the high byte. The read map takes the plane
// number but the map mask takes one bit per plane, so plane 2 sends 0x0204 and then 0x0402.
unsigned vram_bank(int plane) {
  dos::outport(0x3CE, static_cast<std::uint16_t>(0x04 | (plane << 8)));         // read map
  dos::outport(0x3C4, static_cast<std::uint16_t>(0x02 | ((1 << plane) << 8)));  // map mask
  return kVideoSegment;
}

// The caller's buffer must hold 4 + 4 * W * H bytes. Column x2 and row y2 are outside the area: x1
// = 8, x2 = 30 gives W = 29 / 8 = 3, starting at byte 1 of the row.
void GetImage(int x1, int y1, int x2, int y2, void* buffer) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  int w = (x2 - x1 + 7) / 8;
  int h = y2 - y1;
  unsigned start = 80u * static_cast<unsigned>(y1) + static_cast<unsigned>(x1 / 8);
  out[0] = static_cast<std::uint8_t>(w & 0xFF);
  out[1] = static_cast<std::uint8_t>(w >> 8);
  out[2] = static_cast<std::uint8_t>(h & 0xFF);
  out[3] = static_cast<std::uint8_t>(h >> 8);
  std::uint8_t* q = out + 4;
  for (int p = 0; p < 4; ++p) {
    vram_bank(p);
    unsigned off = start;
    for (int row = 0; row < h; ++row, off += 80) {
      for (int b = 0; b < w; ++b)
        *q++ = dos::peekb(kVideoSegment, static_cast<std::uint16_t>(off + b));
    }
  }
  vram_bank(0);
}

// W and H come from the block's own header, and the loops must run in GetImage's order (plane,
// row, byte) for q to stay in step. The low three bits of x are dropped: x = 13 writes from column
// 8.
void PutImage(int x, int y, const void* buffer) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  int w = read_u16le(in);
  int h = read_u16le(in + 2);
  unsigned start = 80u * static_cast<unsigned>(y) + static_cast<unsigned>(x / 8);
  const std::uint8_t* q = in + 4;
  for (int p = 0; p < 4; ++p) {
    vram_bank(p);
    unsigned off = start;
    for (int row = 0; row < h; ++row, off += 80) {
      for (int b = 0; b < w; ++b)
        dos::pokeb(kVideoSegment, static_cast<std::uint16_t>(off + b), *q++);
    }
  }
  vram_bank(0);
}
