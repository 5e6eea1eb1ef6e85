// SPDX-License-Identifier: GPL-2.0-or-later
// PNG files through png_image.
#include "png_io.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

#include "host_files.h"

namespace qpcx {

// Reads a PNG into packed RGBA bytes and writes a Picture as a PNG with a 16-entry colour map.
// Each function works on its own png_image and, when libpng reports failure, throws the path with
// libpng's message.
RgbaImage read_png(const std::string& path) {
  png_image image;
  // libpng wants the structure zeroed, with the version set, before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(path + ": " + image.message);
  // Set after the begin call, which fills in the file's own format; the finish call converts to
  // this one, and PNG_IMAGE_SIZE below counts by it.
  image.format = PNG_FORMAT_RGBA;
  // Checked before the pixel buffer is allocated. Leaving here skips the finish call, which would
  // have released libpng's state, so it is freed by hand.
  if (image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    throw std::runtime_error(path + ": larger than " + std::to_string(kMaxSide) + " pixels a side");
  }
  RgbaImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
    throw std::runtime_error(path + ": " + image.message);
  return out;
}

void write_png(const std::string& path, const Picture& p) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  std::uint8_t colormap[48];
  for (int i = 0; i < 16; ++i) {
    colormap[3 * i] = p.palette[static_cast<std::size_t>(i)].r;
    colormap[3 * i + 1] = p.palette[static_cast<std::size_t>(i)].g;
    colormap[3 * i + 2] = p.palette[static_cast<std::size_t>(i)].b;
  }
  // Made in memory and written through the tools' one writer of output files.
  png_alloc_size_t size = 0;
  // With no buffer, this call only works out the size; the second one writes the bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, p.pixels.data(), 0, colormap))
    throw std::runtime_error(path + ": " + image.message);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, p.pixels.data(), 0, colormap))
    throw std::runtime_error(path + ": " + image.message);
  // size now holds the count really written.
  bytes.resize(size);
  qtool::write_file_replacing(path, bytes);
}

}  // namespace qpcx
