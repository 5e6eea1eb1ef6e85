// SPDX-License-Identifier: GPL-2.0-or-later
// The translation table of the page's keyboard.
#include "pc/front/web_key_map.h"

#include <array>
#include <utility>

#include "pc/keyboard.h"

namespace pc::front {
namespace {

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 10> kExtended{{
    {"ArrowUp", scan::kUp},
    {"ArrowDown", scan::kDown},
    {"ArrowLeft", scan::kLeft},
    {"ArrowRight", scan::kRight},
    {"Home", scan::kHome},
    {"End", scan::kEnd},
    {"PageUp", scan::kPgUp},
    {"PageDown", scan::kPgDn},
    {"Insert", scan::kIns},
    {"Delete", scan::kDel},
}};

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kControl{{
    {"Enter", 13},
    {"Escape", 27},
    {"Backspace", 8},
    {"Tab", 9},
}};

}  // namespace

std::vector<std::uint8_t> dos_codes_for_dom_key(std::string_view key, bool ctrl, bool alt) {
  for (const auto& [name, code] : kControl)
    if (key == name) return {code};
  for (const auto& [name, code] : kExtended)
    if (key == name) return {0, code};
  // F1..F10; F11 and F12 did not exist for the program.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return {};
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 10) return {0, static_cast<std::uint8_t>(scan::kF1 + n - 1)};
    return {};
  }
  if (key.size() != 1 || alt) return {};
  auto c = static_cast<unsigned char>(key[0]);
  // Ctrl with a letter gives the control code, as the BIOS does.
  if (ctrl) {
    if (c >= 'a' && c <= 'z') return {static_cast<std::uint8_t>(c - 'a' + 1)};
    if (c >= 'A' && c <= 'Z') return {static_cast<std::uint8_t>(c - 'A' + 1)};
    return {};
  }
  if (c >= 0x20 && c < 0x7F) return {c};
  return {};
}

}  // namespace pc::front
