// PNG files through png_image.
#include "png_io.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace qpcx {

RgbaImage read_png(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(path + ": " + image.message);
  image.format = PNG_FORMAT_RGBA;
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
  std::string tmp = path + ".tmp";
  if (!png_image_write_to_file(&image, tmp.c_str(), 0, p.pixels.data(), 0, colormap)) {
    std::remove(tmp.c_str());
    throw std::runtime_error(path + ": " + image.message);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw std::runtime_error(path + ": cannot be written");
  }
}

}  // namespace qpcx
