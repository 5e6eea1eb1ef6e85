// SPDX-License-Identifier: GPL-2.0-or-later
// CRC32 from zlib, MD5 and SHA-1 from nettle.
#include "digests.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace qdiskset {
namespace {

// Feeds the same bytes to three checksums at once, so a stream is read a single time however it is
// split into add() calls. finish() turns the results into hex text, two digits per byte with the
// high half first, so 0x0a gives "0a".
std::string hex(const std::uint8_t* bytes, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

// With a null buffer, crc32 returns the value a checksum starts from.
Hasher::Hasher() : crc_(crc32(0L, Z_NULL, 0)) {
  md5_init(&md5_);
  sha1_init(&sha1_);
}

void Hasher::add(const std::uint8_t* data, std::size_t size) {
  md5_update(&md5_, size, data);
  sha1_update(&sha1_, size, data);
  // zlib takes at most a uInt at a time.
  while (size > 0) {
    // On hosts where size_t is wider than uInt, the cast below would otherwise drop the high bits
    // of a large size.
    std::size_t take = std::min<std::size_t>(size, UINT_MAX);
    crc_ = crc32(crc_, data, static_cast<uInt>(take));
    data += take;
    size -= take;
  }
}

Digests Hasher::finish() {
  std::uint8_t md5[MD5_DIGEST_SIZE], sha1[SHA1_DIGEST_SIZE];
  md5_digest(&md5_, sizeof md5, md5);
  sha1_digest(&sha1_, sizeof sha1, sha1);
  // Highest byte first, whatever the host's byte order, so the text reads as the number with its
  // leading zeros.
  std::uint8_t crc[4] = {static_cast<std::uint8_t>(crc_ >> 24),
                         static_cast<std::uint8_t>(crc_ >> 16),
                         static_cast<std::uint8_t>(crc_ >> 8), static_cast<std::uint8_t>(crc_)};
  return {hex(crc, 4), hex(md5, sizeof md5), hex(sha1, sizeof sha1)};
}

Digests digests_of(const std::vector<std::uint8_t>& bytes) {
  Hasher h;
  h.add(bytes);
  return h.finish();
}

}  // namespace qdiskset
