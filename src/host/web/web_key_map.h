// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keys to DOS keyboard codes: what a browser key press puts in the buffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// The codes of a key press by its DOM name (KeyboardEvent.key): one code for Enter, Esc,
// Backspace, Tab, a printable ASCII character and Ctrl+letter; 0 and the scan code for the
// arrows, Home, End, PgUp, PgDn, Ins, Del and F1-F10 (the keypad's too with Num Lock off, as
// browsers name them alike). Empty for anything else: the page lets such keys be.
std::vector<std::uint8_t> dos_codes_for_dom_key(std::string_view key, bool ctrl, bool alt);

}  // namespace host
