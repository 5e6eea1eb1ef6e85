// SPDX-License-Identifier: GPL-2.0-or-later
// Indexed PNGs made here, chunk by chunk, with the image compressed in bands of rows: a band
// whose rows are as they were in the last image encoded is taken over compressed as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/vga.h"

namespace host {

// The bytes of an indexed PNG of width x height pixels (one byte a pixel, each its colour
// number) with colour_count colours: 4 bits a pixel when every pixel and the palette fit,
// else 8. Each row is stored unfiltered. Empty, or what went wrong.
std::string encode_indexed_png(int width, int height, const std::uint8_t* indices,
                               const pc::Rgb* palette, int colour_count,
                               std::vector<std::uint8_t>* out);

// Rows a band holds: consecutive snaps of one screen change few rows, and each band costs a
// few bytes of its own in the file.
constexpr int kPngBandRows = 16;

}  // namespace host
