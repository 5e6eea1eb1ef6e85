// SPDX-License-Identifier: GPL-2.0-or-later
// Reducing an RGBA image to 16 colour numbers with libimagequant, some entries held fixed.
#pragma once

#include <map>

#include "pcx_format.h"
#include "png_io.h"

namespace qpcx {

// fixed: colour number -> colour that entry must have. With all 16 fixed the image is only
// remapped onto that palette. dither: 0 (none) to 1 (full).
Picture quantize(const RgbaImage& image, const std::map<int, Rgb>& fixed, float dither);

}  // namespace qpcx
