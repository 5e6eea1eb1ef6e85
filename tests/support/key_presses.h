// SPDX-License-Identifier: GPL-2.0-or-later
// Keys for in-process tests: characters as they are, extended keys by their scan codes.
#pragma once

#include <initializer_list>
#include <string_view>

namespace qtest {

// A key: a character code 1..255, or an extended key as the negative of its scan code.
inline constexpr int kEnterKey = 13, kEscKey = 27, kBackspaceKey = 8;
inline constexpr int kUpKey = -72, kDownKey = -80, kLeftKey = -75, kRightKey = -77, kHomeKey = -71,
                     kEndKey = -79, kDelKey = -83, kInsKey = -82, kF1Key = -59;

void press(std::initializer_list<int> keys);
void press_text(std::string_view text);

}  // namespace qtest
