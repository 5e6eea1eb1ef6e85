// SPDX-License-Identifier: GPL-2.0-or-later
// DOS names as text for a terminal.
#include "fat/shown_name.h"

#include <cstdio>

#include "fat/dos_name.h"

namespace fat {
namespace {

// Calls piece(text, columns) for each character of the bytes as shown.
template <typename Piece>
void show_each(std::string_view bytes, Piece piece) {
  // i moves by whole characters, never by single bytes, so a trail byte cannot be mistaken for a
  // character of its own.
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = name_char_bytes(bytes, i);
    if (n == 2) {
      std::string host = dos_name_as_host(std::string(bytes.substr(i, 2)));
      if (!host.empty()) {
        piece(host, 2);
        i += 2;
        continue;
      }
    }
    // A pair without a host form also arrives here, with n still 2, so its trail byte is written
    // in hex even when it looks like a letter: 41h gives \x41.
    for (std::size_t k = i; k < i + n; ++k) {
      auto c = static_cast<unsigned char>(bytes[k]);
      if (n == 1 && c >= 0x20 && c < 0x7F) {
        piece(std::string(1, static_cast<char>(c)), 1);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        piece(hex, 4);
      }
    }
    i += n;
  }
}

}  // namespace

std::string shown(std::string_view dos_bytes) {
  std::string out;
  show_each(dos_bytes, [&](const std::string& text, std::size_t) { out += text; });
  return out;
}

// Counted during the same walk as shown, since the length of its UTF-8 text is not its width.
std::size_t shown_columns(std::string_view dos_bytes) {
  std::size_t columns = 0;
  show_each(dos_bytes, [&](const std::string&, std::size_t n) { columns += n; });
  return columns;
}

}  // namespace fat
