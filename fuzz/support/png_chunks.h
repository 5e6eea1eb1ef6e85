// SPDX-License-Identifier: GPL-2.0-or-later
// PNG inputs for the fuzz targets: a mutated chunk keeps a correct CRC, so the fuzzer reaches
// the decoding of headers and pixels instead of stopping at the checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// The bytes with the CRC of every whole chunk after the signature set to match its type and
// data; a cut last chunk is left as it is.
std::vector<std::uint8_t> with_png_crcs(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
