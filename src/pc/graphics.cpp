// BGI drawing on the planes: bars, lines, image blocks and the palette.
#include "pc/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "pc/machine.h"
#include "pc/vga.h"

namespace bgi {
namespace {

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

// Sets columns [x1, x2] of one row to colour c, a byte at a time where it can.
void fill_span(int y, int x1, int x2, int c) {
  auto& v = pc::vga();
  int first = x1 >> 3, last = x2 >> 3;
  for (int p = 0; p < 4; ++p) {
    std::uint8_t* row = v.plane(p) + y * pc::Vga::kRowBytes;
    std::uint8_t on = (c >> p) & 1 ? 0xFF : 0x00;
    for (int b = first; b <= last; ++b) {
      std::uint8_t mask = 0xFF;
      if (b == first) mask &= static_cast<std::uint8_t>(0xFF >> (x1 & 7));
      if (b == last) mask &= static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)));
      row[b] = static_cast<std::uint8_t>((row[b] & ~mask) | (on & mask));
    }
  }
}

}  // namespace

void initgraph(int* driver, int* mode, const char* /*path*/) {
  auto& v = pc::vga();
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
  unsigned long size = 4ul * ((w + 7) / 8) * h + 6;
  return size > 0xFFFFul ? 0xFFFFu : static_cast<unsigned>(size);  // BGI's "too large"
}

void getimage(int x1, int y1, int x2, int y2, void* block) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  auto* out = static_cast<std::uint8_t*>(block);
  out[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
  out[1] = static_cast<std::uint8_t>((w - 1) >> 8);
  out[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
  out[3] = static_cast<std::uint8_t>((h - 1) >> 8);
  std::uint8_t* q = out + 4;
  int strip = (w + 7) / 8;
  const auto& v = pc::vga();
  for (int row = 0; row < h; ++row) {
    for (int bit = 3; bit >= 0; --bit) {
      for (int b = 0; b < strip; ++b) {
        std::uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) {
          int x = x1 + b * 8 + i;
          if (b * 8 + i < w && ((v.pixel(x, y1 + row) >> bit) & 1)) byte |= 0x80 >> i;
        }
        *q++ = byte;
      }
    }
  }
}

void putimage(int x, int y, const void* block, int op) {
  const auto* in = static_cast<const std::uint8_t*>(block);
  int w = read_u16le(in) + 1, h = read_u16le(in + 2) + 1;
  if (x < 0 || y < 0 || x + w - 1 >= kW || y >= kH) return;
  int rows = std::min(h, kH - y);
  int strip = (w + 7) / 8;
  auto& v = pc::vga();
  const std::uint8_t* rowp = in + 4;
  for (int row = 0; row < rows; ++row, rowp += 4 * strip) {
    int py = y + row;
    for (int i = 0; i < w; ++i) {
      int byte = i >> 3, mask = 0x80 >> (i & 7);
      int c = 0;
      for (int k = 0; k < 4; ++k)  // strip k holds colour bit 3 - k
        if (rowp[k * strip + byte] & mask) c |= 8 >> k;
      int old = v.pixel(x + i, py);
      int out;
      switch (op) {
        case XOR_PUT:
          out = old ^ c;
          break;
        case OR_PUT:
          out = old | c;
          break;
        case AND_PUT:
          out = old & c;
          break;
        case NOT_PUT:
          out = ~c & 15;
          break;
        default:
          out = c;
          break;
      }
      if (out != old) v.set_pixel(x + i, py, out);
    }
  }
  v.touch();
}

void setcolor(int colour) {
  state.colour = colour & 15;
}
int getcolor() {
  return state.colour;
}

void setfillstyle(int pattern, int colour) {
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
  if (left > right || top > bottom) return;
  int c = state.fill_pattern == EMPTY_FILL ? 0 : state.fill_colour;
  for (int y = top; y <= bottom; ++y) fill_span(y, left, right, c);
  pc::vga().touch();
}

void line(int x1, int y1, int x2, int y2) {
  auto& v = pc::vga();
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
