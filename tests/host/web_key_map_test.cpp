// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keys become the codes a DOS program reads, as the window's do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/web/web_key_map.h"

namespace {

using Codes = std::vector<std::uint8_t>;
using host::dos_codes_for_dom_key;

// Runs a table of page key names through dos_codes_for_dom_key and compares the whole byte list,
// so a missing or extra code fails as surely as a wrong one. A one-character printable ASCII key
// gives itself, Ctrl with a letter gives its place in the alphabet (Z gives 26), and cursor and
// function keys give 0 followed by a second code.
TEST(WebKeyMap, KeysGiveTheirDosCodes) {
  struct Case {
    const char* key;
    bool ctrl, alt;
    // Empty means the key gives the program nothing. F1 is {0, 59} and F10 is {0, 68}, so the
    // second code is 58 plus the key's number; a bare F is still the letter.
    Codes codes;
  } cases[] = {
      {"Enter", false, false, {13}},
      {"Escape", false, false, {27}},
      {"Backspace", false, false, {8}},
      {"Tab", false, false, {9}},
      {"ArrowUp", false, false, {0, 72}},
      {"ArrowDown", false, false, {0, 80}},
      {"ArrowLeft", false, false, {0, 75}},
      {"ArrowRight", false, false, {0, 77}},
      {"Home", false, false, {0, 71}},
      {"End", false, false, {0, 79}},
      {"PageUp", false, false, {0, 73}},
      {"PageDown", false, false, {0, 81}},
      {"Insert", false, false, {0, 82}},
      {"Delete", false, false, {0, 83}},
      {"F1", false, false, {0, 59}},
      {"F10", false, false, {0, 68}},
      {"a", false, false, {'a'}},
      {"Y", false, false, {'Y'}},
      {"\\", false, false, {'\\'}},
      {" ", false, false, {' '}},
      {"~", false, false, {'~'}},
      {"a", true, false, {1}},
      {"Z", true, false, {26}},
      // Keys the program never had, Alt combinations, and characters outside ASCII.
      {"F11", false, false, {}},
      {"F12", false, false, {}},
      {"F0", false, false, {}},
      {"Fx", false, false, {}},
      {"F", false, false, {'F'}},
      {"Shift", false, false, {}},
      {"Unidentified", false, false, {}},
      {"x", false, true, {}},
      {"1", true, false, {}},
      {"\xC3\xA9", false, false, {}},
      {"", false, false, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos_codes_for_dom_key(c.key, c.ctrl, c.alt), c.codes)
        << '"' << c.key << '"' << (c.ctrl ? " ctrl" : "") << (c.alt ? " alt" : "");
}

}  // namespace
