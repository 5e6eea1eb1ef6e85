// SPDX-License-Identifier: GPL-2.0-or-later
// JSON string literals.
#include "json.h"

#include <cstdio>

#include "utf8.h"

namespace qdiskset {
namespace {

// Builds a quoted JSON literal in one pass over the bytes; the two public functions differ only in
// whether valid UTF-8 is copied whole or escaped byte by byte. Output is plain ASCII when
// keep_utf8 is false.
std::string quote(std::string_view text, bool keep_utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 && keep_utf8) {
      if (std::size_t n = utf8_length(text, i)) {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
    }
    char esc[8];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

}  // namespace

std::string json_string(std::string_view text) {
  return quote(text, true);
}

std::string json_bytes(std::string_view bytes) {
  return quote(bytes, false);
}

}  // namespace qdiskset
