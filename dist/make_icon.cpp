// SPDX-License-Identifier: GPL-2.0-or-later
// make_icon: the program's icon, a square of the title picture scaled down.
//   make_icon TITLE.png ICON.png X Y SIDE FACTOR
// Takes the SIDE x SIDE square at X,Y and averages each FACTOR x FACTOR block into a pixel.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "host_files.h"

namespace {

// Crops a square from a PNG and shrinks it by averaging blocks of pixels. The numeric arguments
// must be whole decimal numbers from 0 to 4096; text without digits, trailing characters and
// larger values are refused, and that bound keeps the later arithmetic in range. Main reads the
// picture as RGBA, checks that the square fits, averages each channel, encodes the icon in memory
// and only then writes the file. Every failure prints a message and exits with 2.
bool number(const char* text, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end || v < 0 || v > 4096) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int x0 = 0, y0 = 0, side = 0, factor = 0;
  // The test for a zero factor must come before side % factor, which would divide by zero. The
  // side must be a multiple of the factor so that whole blocks fill the square.
  if (argc != 7 || !number(argv[3], &x0) || !number(argv[4], &y0) || !number(argv[5], &side) ||
      !number(argv[6], &factor) || factor == 0 || side % factor) {
    std::fprintf(stderr, "usage: make_icon TITLE.png ICON.png X Y SIDE FACTOR\n");
    return 2;
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[1])) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], in.message);
    return 2;
  }
  // Set between the two read calls, this makes libpng convert any PNG to four 8-bit channels;
  // PNG_IMAGE_SIZE below depends on it too.
  in.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], in.message);
    return 2;
  }
  // The averaging loop indexes pixels unchecked and relies on this test.
  if (static_cast<png_uint_32>(x0 + side) > in.width ||
      static_cast<png_uint_32>(y0 + side) > in.height) {
    std::fprintf(stderr, "make_icon: %s: the square lies outside the picture\n", argv[1]);
    return 2;
  }
  int out_side = side / factor;
  std::vector<png_byte> icon(static_cast<std::size_t>(out_side) * out_side * 4);
  for (int y = 0; y < out_side; ++y)
    for (int x = 0; x < out_side; ++x)
      for (int c = 0; c < 4; ++c) {
        // Cannot overflow 32 bits: the largest block, 4096 x 4096 samples of 255, sums to
        // 4278190080.
        unsigned sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += pixels[((static_cast<std::size_t>(y0 + y * factor + dy) * in.width) +
                           static_cast<std::size_t>(x0 + x * factor + dx)) *
                              4 +
                          static_cast<std::size_t>(c)];
        // The division rounds down: samples 10, 11, 11 and 11 sum to 43 and give 10.
        icon[(static_cast<std::size_t>(y) * out_side + x) * 4 + static_cast<std::size_t>(c)] =
            static_cast<png_byte>(sum / static_cast<unsigned>(factor * factor));
      }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(out_side);
  out.height = static_cast<png_uint_32>(out_side);
  out.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only reports the size needed; the second call does the writing.
  if (!png_image_write_to_memory(&out, nullptr, &size, 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[2], out.message);
    return 2;
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&out, bytes.data(), &size, 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[2], out.message);
    return 2;
  }
  // The second call sets size to the bytes really written, so any surplus is cut.
  bytes.resize(size);
  try {
    qtool::write_file_replacing(argv[2], bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 2;
  }
  return 0;
}
