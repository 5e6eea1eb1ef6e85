// SPDX-License-Identifier: GPL-2.0-or-later
// Integer-to-decimal text for the dialogues.
#include "install/decimal.h"

// Collects digits lowest first, then writes them out reversed; negating in unsigned arithmetic
// also covers the most negative long, and zero still yields one digit.
char* Decimal(long value, char* out) {
  char digits[24];
  int n = 0;
  unsigned long v =
      value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  int at = 0;
  if (value < 0) out[at++] = '-';
  while (n > 0) out[at++] = digits[--n];
  out[at] = 0;
  return out;
}
