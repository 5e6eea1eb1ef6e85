// SPDX-License-Identifier: GPL-2.0-or-later
// FileSize: seek to the end and back.
#include "text/file_size.h"

std::int32_t FileSize(dos::FILE* stream) {
  long here = dos::ftell(stream);
  dos::fseek(stream, 0, dos::kSeekEnd);
  long length = dos::ftell(stream);
  dos::fseek(stream, here, dos::kSeekSet);
  return static_cast<std::int32_t>(length);
}
