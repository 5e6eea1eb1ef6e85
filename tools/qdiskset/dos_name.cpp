// DOS 8.3 names as the disk set stores them.
#include "dos_name.h"

#include <cstdio>

#include "pc/media/dos_name.h"

namespace qdiskset {

// Works on a-z alone, whatever the locale; bytes from 80h up stay unchanged.
std::string ascii_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The reverse of ascii_upper, with the same limits.
std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string printable(const std::string& bytes) {
  std::string out;
  // As unsigned char, byte 1Bh prints as \x1B without sign extension. A backslash passes through
  // unchanged.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace qdiskset
