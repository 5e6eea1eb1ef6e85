// SPDX-License-Identifier: GPL-2.0-or-later
// The window's keys become the codes a DOS program reads: extended keys as 0 and the scan code.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/key_map.h"

namespace {

using Codes = std::vector<std::uint8_t>;
using host::dos_codes_for_key;

TEST(KeyMap, KeysGiveTheirDosCodes) {
  struct Case {
    SDL_Keycode sym;
    std::uint16_t mod;
    Codes codes;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, {13}},
      {SDLK_KP_ENTER, KMOD_NUM, {13}},
      {SDLK_ESCAPE, KMOD_NONE, {27}},
      {SDLK_BACKSPACE, KMOD_NONE, {8}},
      {SDLK_TAB, KMOD_NONE, {9}},
      {SDLK_UP, KMOD_NONE, {0, 72}},
      {SDLK_DOWN, KMOD_NONE, {0, 80}},
      {SDLK_LEFT, KMOD_NONE, {0, 75}},
      {SDLK_RIGHT, KMOD_NONE, {0, 77}},
      {SDLK_HOME, KMOD_NONE, {0, 71}},
      {SDLK_END, KMOD_NONE, {0, 79}},
      {SDLK_PAGEUP, KMOD_NONE, {0, 73}},
      {SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
      {SDLK_INSERT, KMOD_NONE, {0, 82}},
      {SDLK_DELETE, KMOD_NONE, {0, 83}},
      {SDLK_F1, KMOD_NONE, {0, 59}},
      {SDLK_F10, KMOD_NONE, {0, 68}},
      {SDLK_KP_8, KMOD_NONE, {0, 72}},
      {SDLK_KP_PERIOD, KMOD_NONE, {0, 83}},
      {SDLK_a, KMOD_LCTRL, {1}},
      {SDLK_z, KMOD_RCTRL, {26}},
      // Printable keys arrive as text; the keypad's digits too when Num Lock is on.
      {SDLK_a, KMOD_NONE, {}},
      {SDLK_KP_8, KMOD_NUM, {}},
      {SDLK_F11, KMOD_NONE, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos_codes_for_key(c.sym, c.mod), c.codes) << SDL_GetKeyName(c.sym);
}

TEST(KeyMap, TypedTextKeepsPrintableAscii) {
  EXPECT_EQ(host::dos_codes_for_text("Yn \\~"), (Codes{'Y', 'n', ' ', '\\', '~'}));
  EXPECT_EQ(host::dos_codes_for_text("\xE4\xB8\xAD"
                                     "a"),
            (Codes{'a'}));  // no Unicode
  EXPECT_TRUE(host::dos_codes_for_text(nullptr).empty());
}

}  // namespace
