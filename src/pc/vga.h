// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA adapter in its 640x480 16-colour mode: four bit planes, the sequencer map mask,
// the graphics controller read map, 16 palette registers and 256 colour entries.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Rgb {
  std::uint8_t r, g, b;
};

class Vga {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kRowBytes = 80;
  static constexpr int kPlaneBytes = kRowBytes * kHeight;

  Vga() { reset(); }
  void reset();  // planes cleared, all planes writable, read map 0, default palette

  // Port I/O as the program does it: 3C4h/3C5h sequencer, 3CEh/3CFh graphics controller
  // (a 16-bit write puts the index in the low and the data in the high byte), 3C8h/3C9h
  // colour entry loading.
  void out_word(std::uint16_t port, std::uint16_t value);
  void out_byte(std::uint16_t port, std::uint8_t value);
  std::uint8_t in_byte(std::uint16_t port) const;

  // CPU access to video memory at A000:offset through the map mask and read map.
  void write_vram(std::uint32_t offset, std::uint8_t value);
  std::uint8_t read_vram(std::uint32_t offset) const;

  std::uint8_t map_mask() const { return map_mask_; }
  std::uint8_t read_map() const { return read_map_; }

  // The graphics layer's own access.
  int pixel(int x, int y) const;
  void set_pixel(int x, int y, int colour);
  std::uint8_t* plane(int p) { return planes_[p].data(); }
  const std::uint8_t* plane(int p) const { return planes_[p].data(); }
  void touch() { ++generation_; }  // after writing planes directly

  std::uint8_t palette_register(int i) const { return palette_[i & 15]; }
  void set_palette_register(int i, std::uint8_t index);
  Rgb dac_entry(int i) const { return dac_[i & 255]; }  // 6-bit components
  void set_dac_entry(int i, Rgb six_bit);

  // The 8-bit colour that colour number c (0-15) shows now.
  Rgb shown_colour(int c) const;
  // The screen as colour numbers, one byte a pixel, row by row (640 * 480 bytes).
  void to_indexed(std::uint8_t* out) const;
  // The screen as 0xAARRGGBB pixels for presentation (640 * 480 words).
  void to_argb(std::uint32_t* out) const;

  bool graphics_mode() const { return graphics_; }
  void set_graphics_mode(bool on);

  // Changes each time the screen or the palette changes, so front ends present only then.
  std::uint64_t generation() const { return generation_; }

 private:
  std::array<std::array<std::uint8_t, kPlaneBytes>, 4> planes_{};
  std::uint8_t seq_index_ = 0, gc_index_ = 0;
  std::uint8_t map_mask_ = 0x0F, read_map_ = 0;
  std::array<std::uint8_t, 16> palette_{};
  std::array<Rgb, 256> dac_{};
  std::uint8_t dac_write_index_ = 0, dac_component_ = 0;
  Rgb dac_pending_{};
  bool graphics_ = false;
  std::uint64_t generation_ = 0;
};

Vga& vga();

}  // namespace pc

namespace dos {

// The port and memory access of the DOS compiler's run time, routed to the VGA.
void outport(std::uint16_t port, std::uint16_t value);
void outportb(std::uint16_t port, std::uint8_t value);
std::uint8_t inportb(std::uint16_t port);
// Only segment A000h (video memory) exists for the program.
std::uint8_t peekb(std::uint16_t segment, std::uint16_t offset);
void pokeb(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

}  // namespace dos
