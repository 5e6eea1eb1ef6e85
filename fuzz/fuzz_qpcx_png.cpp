// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as qpcx's PNG input (their chunks' CRCs made right): read as RGBA or refused
// naming the file; small pictures go on through the quantizer and the PCX coder, and decoding
// gives the same colour numbers back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "fuzz_machine.h"
#include "pcx_format.h"
#include "png_chunks.h"
#include "png_io.h"
#include "quantize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("in.png", fuzz::with_png_crcs(data, size));
  qpcx::RgbaImage image;
  try {
    image = qpcx::read_png((fuzz::start_dir() / "in.png").string());
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    __builtin_trap();
  if (image.width > 64 || image.height > 64) return 0;  // the quantizer's speed is not in question
  try {
    std::map<int, qpcx::Rgb> fixed{{0, {0, 0, 0}}};
    qpcx::Picture picture = qpcx::quantize(image, fixed, 0.5f);
    for (auto order : {qpcx::PlaneOrder::kLowFirst, qpcx::PlaneOrder::kHighFirst}) {
      qpcx::Picture back = qpcx::decode_pcx(qpcx::encode_pcx(picture, order), order);
      if (back.pixels != picture.pixels) __builtin_trap();
    }
  } catch (const std::runtime_error&) {
    // A picture the PCX form cannot hold is refused with a message.
  }
  return 0;
}
