// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot reader on any bytes (their chunks' CRCs made right): an image whose size
// matches its pixels, or a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/screenshot.h"
#include "png_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> png = fuzz::with_png_crcs(data, size);
  host::IndexedImage img = host::decode_indexed_png(png.data(), png.size(), "fuzz.png");
  if (img.error.empty()) {
    if (img.width <= 0 || img.height <= 0 || img.palette.empty() ||
        img.indices.size() != static_cast<std::size_t>(img.width) * img.height)
      std::abort();
  } else if (!img.indices.empty()) {
    std::abort();
  }
  return 0;
}
