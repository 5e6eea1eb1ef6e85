// SPDX-License-Identifier: GPL-2.0-or-later
// CRC32, MD5 and SHA-1 of a stream of bytes, the checksums archives catalogue disks by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nettle/md5.h>
#include <nettle/sha1.h>

namespace qdiskset {

struct Digests {
  std::string crc32, md5, sha1;  // lower-case hex
};

class Hasher {
 public:
  Hasher();
  void add(const std::uint8_t* data, std::size_t size);
  void add(const std::vector<std::uint8_t>& bytes) { add(bytes.data(), bytes.size()); }
  Digests finish();

 private:
  unsigned long crc_;
  md5_ctx md5_;
  sha1_ctx sha1_;
};

Digests digests_of(const std::vector<std::uint8_t>& bytes);

}  // namespace qdiskset
