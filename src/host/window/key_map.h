// SPDX-License-Identifier: GPL-2.0-or-later
// Host keys to DOS keyboard codes: what a key press or typed text puts in the buffer.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <vector>

namespace host {

// The codes a key press gives: one code for Enter, Esc, Backspace, Tab and Ctrl+letter, 0 and
// the scan code for arrows, Home, End, PgUp, PgDn, Ins, Del and F1-F10 (also on the keypad
// with Num Lock off). Printable characters come as typed text instead: empty here.
std::vector<std::uint8_t> dos_codes_for_key(SDL_Keycode sym, std::uint16_t mod);

// The codes typed text gives: each printable ASCII character; anything else is dropped.
std::vector<std::uint8_t> dos_codes_for_text(const char* utf8);

}  // namespace host
