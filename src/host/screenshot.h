// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots: the screen as an indexed PNG, 4 bits a pixel (pixel = colour number, palette = the
// colours shown at that moment), and a reader that gives the numbers and the palette back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outfile/output_file.h"
#include "pc/vga.h"

namespace host {

// Writes the screen to path through a temporary file beside it: a failed write leaves nothing
// behind and keeps an older file of that name; a target that is not a plain file is refused.
// Returns an empty string, or one line naming the file and what went wrong. With flush_later
// the file is in place at once and reaches the disk at host_output::flush_committed(). With a
// place, the file goes into that folder, already open, and path only names it in messages.
std::string write_screenshot(const std::string& path, const pc::Vga& vga, bool flush_later = false,
                             const host_output::Place* place = nullptr);

// Writes indexed pixels (width * height bytes, one a pixel) with a palette of up to 256 colours:
// as a 4-bit PNG when the palette has at most 16 colours and every pixel is below 16, else as
// an 8-bit one. Either way each pixel's value in the file is its colour number.
std::string write_indexed_png(const std::string& path, int width, int height,
                              const std::uint8_t* indices, const std::vector<pc::Rgb>& palette,
                              bool flush_later = false, const host_output::Place* place = nullptr);

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // one byte a pixel, row by row
  std::vector<pc::Rgb> palette;
  std::string error;  // empty when the image was read
  std::uint8_t at(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
};

// Reads an indexed (palette) PNG of any bit depth, interlaced or not, up to 4096 pixels a side;
// other PNGs are refused with a message.
IndexedImage read_indexed_png(const std::string& path);
// The same from bytes in memory; name labels the message.
IndexedImage decode_indexed_png(const std::uint8_t* data, std::size_t size,
                                const std::string& name);

}  // namespace host
