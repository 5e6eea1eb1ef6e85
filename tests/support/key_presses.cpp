// SPDX-License-Identifier: GPL-2.0-or-later
// Keys for in-process tests: characters as they are, extended keys by their scan codes.
#include "support/key_presses.h"

#include <cstdint>

#include "pc/keyboard.h"

namespace qtest {

void press(std::initializer_list<int> keys) {
  for (int k : keys) {
    if (k < 0)
      pc::keyboard().push_extended(static_cast<std::uint8_t>(-k));
    else
      pc::keyboard().push_char(static_cast<std::uint8_t>(k));
  }
}

void press_text(std::string_view text) {
  for (char c : text) pc::keyboard().push_char(static_cast<std::uint8_t>(c));
}

}  // namespace qtest
