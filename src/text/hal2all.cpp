// SPDX-License-Identifier: GPL-2.0-or-later
// Full-width Big5 forms of digits, letters and the backslash (drive letters, paths).
#include "text/chi.h"

void hal2all(char* s) {
  unsigned c = static_cast<unsigned char>(s[0]);
  unsigned lead = 0, trail = 0;
  if (c >= '0' && c <= '9') {
    lead = 0xA2, trail = c + 0x7F;
  } else if (c >= 'A' && c <= 'Z') {
    lead = 0xA2, trail = c + 0x8E;
  } else if (c >= 'a' && c <= 'v') {
    lead = 0xA2, trail = c + 0x88;
  } else if (c >= 'w' && c <= 'z') {
    lead = 0xA3, trail = c - 0x37;
  } else if (c == '\\') {
    lead = 0xA2, trail = 0x40;
  }
  s[0] = static_cast<char>(lead);
  s[1] = static_cast<char>(trail);
  s[2] = 0;
}
