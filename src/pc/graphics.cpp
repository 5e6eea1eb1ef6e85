// SPDX-License-Identifier: GPL-2.0-or-later
// BGI drawing on the planes: bars, lines, image blocks and the palette.
#include "pc/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pc/machine.h"
#include "pc/vga.h"

namespace bgi {
namespace {

// Draws on a 16-colour screen kept as four bit planes: bit p of a pixel's colour is in plane p,
// and each byte holds eight pixels with the leftmost in the high bit. Bars and image blocks work
// on whole plane bytes, with masks at the edges, while lines go pixel by pixel. A block from
// getimage is what putimage reads: width - 1 and height - 1 as 16-bit little-endian values, then
// for each row one strip per plane, from plane 3 down to 0. The drawing colours are shared state,
// which initgraph sets back to defaults.
struct State {
  int colour = 15;
  int fill_pattern = SOLID_FILL;
  int fill_colour = 15;
};
State state;

const pc::MachinePart bgi_part("bgi", [] { state = State{}; });

constexpr int kW = pc::Vga::kWidth;
constexpr int kH = pc::Vga::kHeight;

std::uint16_t read_u16le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Sets columns [x1, x2] of one row to colour c: partial bytes at the ends, whole bytes between.
void fill_span(int y, int x1, int x2, int c) {
  // There is no clipping here: the caller must pass a row on the screen and x1 <= x2, as bar does.
  auto& v = pc::vga();
  int first = x1 >> 3, last = x2 >> 3;
  // For columns 3 to 12, first is 0 and last is 1; head is 0x1F (columns 3 to 7) and tail is 0xF8
  // (columns 8 to 12).
  auto head = static_cast<std::uint8_t>(0xFF >> (x1 & 7));
  auto tail = static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)));
  for (int p = 0; p < 4; ++p) {
    std::uint8_t* row = v.plane(p) + y * pc::Vga::kRowBytes;
    std::uint8_t on = (c >> p) & 1 ? 0xFF : 0x00;
    if (first == last) {
      // Both ends fall in one byte, so only the bits in both masks may change: columns 2 to 5 give
      // 0x3F & 0xFC = 0x3C.
      std::uint8_t m = head & tail;
      row[first] = static_cast<std::uint8_t>((row[first] & ~m) | (on & m));
      continue;
    }
    row[first] = static_cast<std::uint8_t>((row[first] & ~head) | (on & head));
    if (last > first + 1)
      std::memset(row + first + 1, on, static_cast<std::size_t>(last - first - 1));
    row[last] = static_cast<std::uint8_t>((row[last] & ~tail) | (on & tail));
  }
}

// Combines the block's bits into a plane byte under mask m, as the put mode says.
template <int op>
std::uint8_t combine(std::uint8_t screen, std::uint8_t bits, std::uint8_t m) {
  switch (op) {
    case XOR_PUT:
      return static_cast<std::uint8_t>(screen ^ (bits & m));
    case OR_PUT:
      return static_cast<std::uint8_t>(screen | (bits & m));
    case AND_PUT:
      // Setting the bits outside the mask to 1 makes the AND keep the screen there.
      return static_cast<std::uint8_t>(screen & (bits | ~m));
    case NOT_PUT:
      return static_cast<std::uint8_t>((screen & ~m) | (~bits & m));
    default:
      return static_cast<std::uint8_t>((screen & ~m) | (bits & m));
  }
}

// The rows of a block into the planes; op is fixed per call so the inner loop has no switch.
template <int op>
void put_rows(const std::uint8_t* rowp, int rows, int strip, int y, int first, int sh, int span,
              const std::uint8_t* masks) {
  auto& v = pc::vga();
  for (int row = 0; row < rows; ++row, rowp += 4 * strip) {
    int base = (y + row) * pc::Vga::kRowBytes + first;
    for (int k = 0; k < 4; ++k) {  // strip k holds colour bit 3 - k
      const std::uint8_t* src = rowp + k * strip;
      std::uint8_t* dst = v.plane(3 - k) + base;
      for (int j = 0; j < span; ++j) {
        // Each screen byte joins two neighbouring block bytes. With sh = 3 it takes the low 3 bits
        // of the previous one and the high 5 of the current one. span can be one more than strip,
        // and that last byte has no current one, so 0 stands in.
        unsigned prev = j > 0 ? src[j - 1] : 0;
        unsigned cur = j < strip ? src[j] : 0;
        auto bits = static_cast<std::uint8_t>((prev << 8 | cur) >> sh);
        dst[j] = combine<op>(dst[j], bits, masks[j]);
      }
    }
  }
}

// Per-pixel path for rectangles that reach off the screen: such pixels read as 0.
void getimage_clipped(int x1, int y1, int w, int h, std::uint8_t* q) {
  int strip = (w + 7) / 8;
  const auto& v = pc::vga();
  for (int row = 0; row < h; ++row) {
    for (int bit = 3; bit >= 0; --bit) {
      for (int b = 0; b < strip; ++b) {
        std::uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) {
          int x = x1 + b * 8 + i;
          // Padding bits past the width stay 0, the same as last_mask leaves them in the unclipped
          // path.
          if (b * 8 + i < w && ((v.pixel(x, y1 + row) >> bit) & 1)) byte |= 0x80 >> i;
        }
        *q++ = byte;
      }
    }
  }
}

}  // namespace

void initgraph(int* driver, int* mode, const char* /*path*/) {
  auto& v = pc::vga();
  // driver and mode are only written, so what the caller asked for has no effect. The host is told
  // last, once the screen and drawing state are ready.
  v.reset();
  v.set_graphics_mode(true);
  state = State{};
  if (driver) *driver = VGA;
  if (mode) *mode = VGAHI;
  pc::host().graphics_mode_changed(true);
}

void closegraph() {
  pc::vga().set_graphics_mode(false);
  pc::host().graphics_mode_changed(false);
}

int getmaxcolor() {
  return 15;
}

unsigned imagesize(int x1, int y1, int x2, int y2) {
  unsigned w = static_cast<unsigned>(std::abs(x2 - x1) + 1);
  unsigned h = static_cast<unsigned>(std::abs(y2 - y1) + 1);
  // A 10 by 10 area needs 2 bytes per strip: 4 * 2 * 10 + 6 = 86. That is two bytes more than
  // getimage writes, whose header takes four.
  unsigned long size = 4ul * ((w + 7) / 8) * h + 6;
  return size > 0xFFFFul ? 0xFFFFu : static_cast<unsigned>(size);  // BGI's "too large"
}

void getimage(int x1, int y1, int x2, int y2, void* block) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  auto* out = static_cast<std::uint8_t*>(block);
  // Width 300 is stored as 299, or 0x012B: byte 0x2B, then 0x01. putimage adds the 1 back.
  out[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
  out[1] = static_cast<std::uint8_t>((w - 1) >> 8);
  out[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
  out[3] = static_cast<std::uint8_t>((h - 1) >> 8);
  std::uint8_t* q = out + 4;
  if (x1 < 0 || y1 < 0 || x2 >= kW || y2 >= kH) {
    getimage_clipped(x1, y1, w, h, q);
    pc::host().catch_up();
    return;
  }
  // Each strip byte takes eight screen bits starting at x1: two plane bytes shifted together.
  int strip = (w + 7) / 8;
  int sh = x1 & 7, first = x1 >> 3;
  // Clears the padding of the last strip byte. Width 10 uses 2 bytes with 6 spare bits, so the
  // mask is 0xC0 and keeps columns 8 and 9.
  auto last_mask = static_cast<std::uint8_t>(0xFF << ((strip * 8 - w) & 7));
  auto& v = pc::vga();
  for (int row = 0; row < h; ++row) {
    int base = (y1 + row) * pc::Vga::kRowBytes + first;
    for (int p = 3; p >= 0; --p) {
      const std::uint8_t* src = v.plane(p) + base;
      int avail = pc::Vga::kRowBytes - first;  // bytes left in this row
      for (int b = 0; b < strip; ++b) {
        unsigned hi = src[b];
        // At the right edge there is no next byte in this row; reading on would bring in pixels
        // from the row below.
        unsigned lo = b + 1 < avail ? src[b + 1] : 0;
        auto byte = static_cast<std::uint8_t>(((hi << 8 | lo) << sh) >> 8);
        if (b == strip - 1) byte &= last_mask;
        *q++ = byte;
      }
    }
  }
  pc::host().catch_up();
}

void putimage(int x, int y, const void* block, int op) {
  const auto* in = static_cast<const std::uint8_t*>(block);
  int w = read_u16le(in) + 1, h = read_u16le(in + 2) + 1;
  // A block that starts left of or above the screen, or passes its right edge, is not drawn at
  // all. One that passes the bottom is cut to the rows that fit.
  if (x < 0 || y < 0 || x + w - 1 >= kW || y >= kH) return;
  int rows = std::min(h, kH - y);
  int strip = (w + 7) / 8;
  // The block's row lands from bit x & 7 of byte x >> 3: span bytes, each with a mask of the
  // columns the block covers.
  int sh = x & 7, first = x >> 3;
  // For x = 5 and width 10, sh is 5 and span is 2; the masks are 0x07 and 0xFE, which cover 3 + 7
  // = 10 columns.
  int span = (sh + w + 7) / 8;
  std::uint8_t masks[pc::Vga::kRowBytes + 1];
  for (int j = 0; j < span; ++j) {
    int lo = std::max(sh - j * 8, 0), hi = std::min(sh + w - j * 8, 8);  // bits [lo, hi)
    masks[j] = static_cast<std::uint8_t>((0xFF >> lo) & (0xFF << (8 - hi)));
  }
  switch (op) {
    case XOR_PUT:
      put_rows<XOR_PUT>(in + 4, rows, strip, y, first, sh, span, masks);
      break;
    case OR_PUT:
      put_rows<OR_PUT>(in + 4, rows, strip, y, first, sh, span, masks);
      break;
    case AND_PUT:
      put_rows<AND_PUT>(in + 4, rows, strip, y, first, sh, span, masks);
      break;
    case NOT_PUT:
      put_rows<NOT_PUT>(in + 4, rows, strip, y, first, sh, span, masks);
      break;
    default:
      // Any other op value is drawn as a plain copy.
      put_rows<COPY_PUT>(in + 4, rows, strip, y, first, sh, span, masks);
      break;
  }
  auto& v = pc::vga();
  v.touch();
  pc::host().catch_up();
}

void setcolor(int colour) {
  state.colour = colour & 15;
}
int getcolor() {
  return state.colour;
}

void setfillstyle(int pattern, int colour) {
  // The pattern is kept as given, but bar only tells EMPTY_FILL from the rest, which all fill
  // solidly.
  state.fill_pattern = pattern;
  state.fill_colour = colour & 15;
}

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kW - 1);
  bottom = std::min(bottom, kH - 1);
  // A bar wholly off the screen ends up with crossed edges after clipping: -20 to -5 becomes 0 to
  // -5.
  if (left > right || top > bottom) return;
  // An empty fill still paints, using colour 0.
  int c = state.fill_pattern == EMPTY_FILL ? 0 : state.fill_colour;
  for (int y = top; y <= bottom; ++y) fill_span(y, left, right, c);
  pc::vga().touch();
  pc::host().catch_up();
}

void line(int x1, int y1, int x2, int y2) {
  auto& v = pc::vga();
  if (y1 == y2) {  // a row, as the panels' rims are: the same pixels, a byte at a time
    int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), kW - 1);
    if (y1 < 0 || y1 >= kH || left > right) return;
    fill_span(y1, left, right, state.colour);
    v.touch();
    return;
  }
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    v.set_pixel(x1, y1, state.colour);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void setpalette(int colour_number, int colour) {
  pc::vga().set_palette_register(colour_number & 15, static_cast<std::uint8_t>(colour & 0x3F));
}

}  // namespace bgi
