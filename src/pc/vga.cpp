// SPDX-License-Identifier: GPL-2.0-or-later
// The planar VGA: registers, video memory access, palette and conversion for presentation.
#include "pc/vga.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "pc/machine.h"

namespace pc {
namespace {

// The palette registers of the BIOS's 16-colour modes.
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Colour entry i of the 64 EGA-compatible entries: bits 2,1,0 are red, green, blue at 2/3,
// bits 5,4,3 the same at 1/3.
Rgb ega_entry(int i) {
  auto level = [&](int hi, int lo) {
    return static_cast<std::uint8_t>(((i >> hi) & 1) * 42 + ((i >> lo) & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

std::uint8_t to_8bit(std::uint8_t six) {
  return static_cast<std::uint8_t>((six * 255 + 31) / 63);
}

const MachinePart vga_part("vga", [] { vga().reset(); });

}  // namespace

void Vga::reset() {
  for (auto& p : planes_) p.fill(0);
  seq_index_ = gc_index_ = 0;
  map_mask_ = 0x0F;
  read_map_ = 0;
  palette_ = kDefaultPalette;
  for (int i = 0; i < 256; ++i) dac_[i] = i < 64 ? ega_entry(i) : Rgb{0, 0, 0};
  dac_write_index_ = dac_component_ = 0;
  graphics_ = false;
  ++generation_;
}

void Vga::out_word(std::uint16_t port, std::uint16_t value) {
  out_byte(port, static_cast<std::uint8_t>(value & 0xFF));
  out_byte(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void Vga::out_byte(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C4:
      seq_index_ = value;
      break;
    case 0x3C5:
      if (seq_index_ == 2) map_mask_ = value & 0x0F;
      break;
    case 0x3CE:
      gc_index_ = value;
      break;
    case 0x3CF:
      if (gc_index_ == 4) read_map_ = value & 0x03;
      break;
    case 0x3C8:
      dac_write_index_ = value;
      dac_component_ = 0;
      break;
    case 0x3C9: {
      std::uint8_t v = value & 0x3F;
      if (dac_component_ == 0) dac_pending_.r = v;
      if (dac_component_ == 1) dac_pending_.g = v;
      if (dac_component_ == 2) {
        dac_pending_.b = v;
        dac_[dac_write_index_] = dac_pending_;
        ++dac_write_index_;  // wraps at 256 as the hardware does
        ++generation_;
      }
      dac_component_ = static_cast<std::uint8_t>((dac_component_ + 1) % 3);
      break;
    }
    default:
      break;  // other ports are not modelled
  }
}

std::uint8_t Vga::in_byte(std::uint16_t port) const {
  switch (port) {
    case 0x3C4:
      return seq_index_;
    case 0x3C5:
      return seq_index_ == 2 ? map_mask_ : 0;
    case 0x3CE:
      return gc_index_;
    case 0x3CF:
      return gc_index_ == 4 ? read_map_ : 0;
    default:
      return 0xFF;
  }
}

void Vga::write_vram(std::uint32_t offset, std::uint8_t value) {
  if (offset >= static_cast<std::uint32_t>(kPlaneBytes)) return;  // beyond the visible page
  for (int p = 0; p < 4; ++p)
    if (map_mask_ & (1 << p)) planes_[p][offset] = value;
  ++generation_;
}

std::uint8_t Vga::read_vram(std::uint32_t offset) const {
  if (offset >= static_cast<std::uint32_t>(kPlaneBytes)) return 0;
  return planes_[read_map_][offset];
}

int Vga::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  int off = y * kRowBytes + (x >> 3);
  int bit = 7 - (x & 7);
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((planes_[p][off] >> bit) & 1) << p;
  return c;
}

void Vga::set_pixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  int off = y * kRowBytes + (x >> 3);
  std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
  for (int p = 0; p < 4; ++p) {
    if (colour & (1 << p))
      planes_[p][off] |= mask;
    else
      planes_[p][off] &= static_cast<std::uint8_t>(~mask);
  }
  ++generation_;
}

void Vga::set_palette_register(int i, std::uint8_t index) {
  palette_[i & 15] = index & 0x3F;
  ++generation_;
}

void Vga::set_dac_entry(int i, Rgb six_bit) {
  dac_[i & 255] = {static_cast<std::uint8_t>(six_bit.r & 0x3F),
                   static_cast<std::uint8_t>(six_bit.g & 0x3F),
                   static_cast<std::uint8_t>(six_bit.b & 0x3F)};
  ++generation_;
}

Rgb Vga::shown_colour(int c) const {
  Rgb e = dac_[palette_[c & 15]];
  return {to_8bit(e.r), to_8bit(e.g), to_8bit(e.b)};
}

void Vga::set_graphics_mode(bool on) {
  graphics_ = on;
  ++generation_;
}

namespace {

// Each plane byte spread into 8 byte lanes, pixel i (bit 0x80 >> i) in lane i: four lookups,
// shifted by the plane's bit and or-ed, give eight colour numbers at once.
const std::array<std::uint64_t, 256>& spread_table() {
  static const auto table = [] {
    std::array<std::uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
      std::uint64_t s = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (v & (0x80 >> bit)) s |= std::uint64_t{1} << (bit * 8);
      t[static_cast<std::size_t>(v)] = s;
    }
    return t;
  }();
  return table;
}

}  // namespace

void Vga::to_indexed(std::uint8_t* out) const {
  const auto& spread = spread_table();
  for (int off = 0; off < kPlaneBytes; ++off) {
    std::uint64_t idx = spread[planes_[0][off]] | (spread[planes_[1][off]] << 1) |
                        (spread[planes_[2][off]] << 2) | (spread[planes_[3][off]] << 3);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &idx, 8);  // lane i is pixel i
    } else {
      for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(idx >> (i * 8));
    }
    out += 8;
  }
}

void Vga::to_argb(std::uint32_t* out) const {
  const auto& spread = spread_table();
  std::uint32_t colours[16];
  for (int c = 0; c < 16; ++c) {
    Rgb rgb = shown_colour(c);
    colours[c] = 0xFF000000u | (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
  }
  // Two neighbouring pixels at a time: a 256-entry table of colour pairs, indexed by the
  // pair's two colour numbers.
  std::uint32_t pairs[256][2];
  for (int i = 0; i < 256; ++i) {
    pairs[i][0] = colours[i & 15];
    pairs[i][1] = colours[i >> 4];
  }
  for (int off = 0; off < kPlaneBytes; ++off) {
    std::uint64_t idx = spread[planes_[0][off]] | (spread[planes_[1][off]] << 1) |
                        (spread[planes_[2][off]] << 2) | (spread[planes_[3][off]] << 3);
    std::uint64_t pack = idx | (idx >> 4);  // byte 2k: pixel 2k low nibble, 2k+1 high
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t* pair = pairs[(pack >> (k * 16)) & 0xFF];
      std::memcpy(out + 2 * k, pair, 8);
    }
    out += 8;
  }
}

Vga& vga() {
  static Vga v;
  return v;
}

}  // namespace pc

namespace dos {

void outport(std::uint16_t port, std::uint16_t value) {
  pc::vga().out_word(port, value);
  pc::host().catch_up();  // plane selects come once a row while pictures are written
}
void outportb(std::uint16_t port, std::uint8_t value) {
  pc::vga().out_byte(port, value);
}
std::uint8_t inportb(std::uint16_t port) {
  return pc::vga().in_byte(port);
}

std::uint8_t peekb(std::uint16_t segment, std::uint16_t offset) {
  if (segment != 0xA000) throw std::logic_error("peekb outside video memory");
  return pc::vga().read_vram(offset);
}

void pokeb(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  if (segment != 0xA000) throw std::logic_error("pokeb outside video memory");
  pc::vga().write_vram(offset, value);
}

}  // namespace dos
