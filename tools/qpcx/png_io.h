// SPDX-License-Identifier: GPL-2.0-or-later
// PNG reading (as RGBA) and writing (indexed, 16 colours) through libpng's simplified API.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcx_format.h"

namespace qpcx {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel
};

RgbaImage read_png(const std::string& path);  // throws naming the file
void write_png(const std::string& path, const Picture& picture);

}  // namespace qpcx
