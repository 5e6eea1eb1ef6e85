// SPDX-License-Identifier: GPL-2.0-or-later
// The snap's encoding before its chunks were made by the program: libpng, a row at a time,
// 4 bits a pixel, zlib at level 1 with its run-length strategy. The snap benchmark's peer.
#pragma once

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "host/screenshot.h"
#include "outfile/output_file.h"

namespace bench {

// Writes image (at most 16 colours) to path as a snap was written; false on any failure.
inline bool write_snap_through_libpng(const std::string& path, const host::IndexedImage& image) {
  const auto w = static_cast<std::size_t>(image.width);
  const std::size_t stride = (w + 1) / 2;
  std::vector<std::uint8_t> packed(stride * static_cast<std::size_t>(image.height), 0);
  for (std::size_t i = 0; i < image.indices.size(); ++i)
    packed[i / w * stride + i % w / 2] |=
        static_cast<std::uint8_t>(image.indices[i] << (i % w % 2 ? 0 : 4));
  png_color colours[16];
  for (std::size_t i = 0; i < image.palette.size() && i < 16; ++i)
    colours[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
  host_output::PendingFile out;
  if (!out.open(path).empty()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, out.stream());
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, static_cast<int>(image.palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, packed.data() + static_cast<std::size_t>(y) * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out.commit_unflushed().empty();
}

}  // namespace bench
