// SPDX-License-Identifier: GPL-2.0-or-later
// Showing host names and file contents on a terminal without letting them steer it.
#include "shown/shown_text.h"

#include <cstdio>

namespace shown_text {
namespace {

// The length of the well-formed UTF-8 character at s[i] that is not a control, or 0.
std::size_t printable_utf8(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = at(i);
  std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                  : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4
                                           : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  unsigned char c = at(i + 1);
  if (b == 0xC2 && c < 0xA0) return 0;  // U+0080-U+009F, the C1 controls
  if (b == 0xE0 && c < 0xA0) return 0;  // overlong
  if (b == 0xED && c > 0x9F) return 0;  // surrogates
  if (b == 0xF0 && c < 0x90) return 0;  // overlong
  if (b == 0xF4 && c > 0x8F) return 0;  // beyond U+10FFFF
  return n;
}

}  // namespace

std::string shown(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
      ++i;
    } else if (std::size_t n = b >= 0x80 ? printable_utf8(bytes, i) : 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
      ++i;
    }
  }
  return out;
}

}  // namespace shown_text
