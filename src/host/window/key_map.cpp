// SPDX-License-Identifier: GPL-2.0-or-later
// The translation table of the window's keyboard.
#include "host/window/key_map.h"

#include "pc/keyboard.h"

namespace host {
namespace {

// The leading 0 marks the second byte as a scan code, not a character.
std::vector<std::uint8_t> extended(std::uint8_t scan_code) {
  return {0, scan_code};
}

// The keypad's navigation keys, which give text (digits) instead when Num Lock is on.
int keypad_scan_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_8:
      return pc::scan::kUp;
    case SDLK_KP_2:
      return pc::scan::kDown;
    case SDLK_KP_4:
      return pc::scan::kLeft;
    case SDLK_KP_6:
      return pc::scan::kRight;
    case SDLK_KP_7:
      return pc::scan::kHome;
    case SDLK_KP_1:
      return pc::scan::kEnd;
    case SDLK_KP_9:
      return pc::scan::kPgUp;
    case SDLK_KP_3:
      return pc::scan::kPgDn;
    case SDLK_KP_0:
      return pc::scan::kIns;
    case SDLK_KP_PERIOD:
      return pc::scan::kDel;
    default:
      // No scan code is negative, so the caller can test for this.
      return -1;
  }
}

}  // namespace

// Named keys are matched before modifiers are looked at, so Ctrl+Left gives the same codes as
// Left. The window's own hotkeys never get here: on_key() takes them first.
std::vector<std::uint8_t> dos_codes_for_key(SDL_Keycode sym, std::uint16_t mod) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {13};
    case SDLK_ESCAPE:
      return {27};
    case SDLK_BACKSPACE:
      return {8};
    case SDLK_TAB:
      return {9};
    case SDLK_UP:
      return extended(pc::scan::kUp);
    case SDLK_DOWN:
      return extended(pc::scan::kDown);
    case SDLK_LEFT:
      return extended(pc::scan::kLeft);
    case SDLK_RIGHT:
      return extended(pc::scan::kRight);
    case SDLK_HOME:
      return extended(pc::scan::kHome);
    case SDLK_END:
      return extended(pc::scan::kEnd);
    case SDLK_PAGEUP:
      return extended(pc::scan::kPgUp);
    case SDLK_PAGEDOWN:
      return extended(pc::scan::kPgDn);
    case SDLK_INSERT:
      return extended(pc::scan::kIns);
    case SDLK_DELETE:
      return extended(pc::scan::kDel);
    default:
      break;
  }
  // SDL numbers these keys in sequence, so F3 gives kF1 + 2. F11 and F12 fall outside the range.
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return extended(static_cast<std::uint8_t>(pc::scan::kF1 + (sym - SDLK_F1)));
  // With Num Lock on, the keypad falls through to the empty result and its digits arrive as text;
  // giving codes here too would enter both.
  if (!(mod & KMOD_NUM)) {
    int s = keypad_scan_code(sym);
    if (s >= 0) return extended(static_cast<std::uint8_t>(s));
  }
  // Ctrl with a letter gives the control code, as the BIOS does; no text arrives for it.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z)
    return {static_cast<std::uint8_t>(sym - SDLK_a + 1)};
  return {};
}

std::vector<std::uint8_t> dos_codes_for_text(const char* utf8) {
  std::vector<std::uint8_t> out;
  if (!utf8) return out;
  for (const char* p = utf8; *p; ++p) {
    // Unsigned, so the range test doesn't depend on whether char is signed. Bytes of a multi-byte
    // UTF-8 character are all 0x80 or above and drop out whole: "aé1" gives the codes of a and 1.
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7F) out.push_back(c);
  }
  return out;
}

}  // namespace host
