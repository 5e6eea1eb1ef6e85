// SPDX-License-Identifier: GPL-2.0-or-later
// Rewriting the CRCs of a PNG's chunks.
#include "png_chunks.h"

#include <zlib.h>

namespace fuzz {

std::vector<std::uint8_t> with_png_crcs(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kSignatureBytes = 8, kLengthBytes = 4, kTypeBytes = 4, kCrcBytes = 4;
  std::vector<std::uint8_t> out(data, data + size);
  std::size_t at = kSignatureBytes;
  // A chunk without data needs 12 bytes after the 8 of the signature, so input under 20 bytes
  // comes back unchanged.
  while (at + kLengthBytes + kTypeBytes + kCrcBytes <= size) {
    std::uint64_t length = std::uint64_t{out[at]} << 24 | std::uint64_t{out[at + 1]} << 16 |
                           std::uint64_t{out[at + 2]} << 8 | out[at + 3];
    std::size_t typed = at + kLengthBytes;  // the CRC covers type and data
    // The loop condition keeps this subtraction from wrapping, and comparing against the remainder
    // avoids adding an untrusted length to an offset.
    if (length > size - typed - kTypeBytes - kCrcBytes) break;
    std::size_t crc_at = typed + kTypeBytes + static_cast<std::size_t>(length);
    uLong crc = crc32(0L, out.data() + typed, static_cast<uInt>(kTypeBytes + length));
    // PNG stores the CRC high byte first: k = 0 writes bits 31 to 24.
    for (std::size_t k = 0; k < kCrcBytes; ++k)
      out[crc_at + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    at = crc_at + kCrcBytes;
  }
  return out;
}

}  // namespace fuzz
