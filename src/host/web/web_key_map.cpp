// SPDX-License-Identifier: GPL-2.0-or-later
// The translation table of the page's keyboard.
#include "host/web/web_key_map.h"

#include <array>
#include <utility>

#include "pc/keyboard.h"

namespace host {
namespace {

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 10> kExtended{{
    {"ArrowUp", pc::scan::kUp},
    {"ArrowDown", pc::scan::kDown},
    {"ArrowLeft", pc::scan::kLeft},
    {"ArrowRight", pc::scan::kRight},
    {"Home", pc::scan::kHome},
    {"End", pc::scan::kEnd},
    {"PageUp", pc::scan::kPgUp},
    {"PageDown", pc::scan::kPgDn},
    {"Insert", pc::scan::kIns},
    {"Delete", pc::scan::kDel},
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
    if (n >= 1 && n <= 10) return {0, static_cast<std::uint8_t>(pc::scan::kF1 + n - 1)};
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

}  // namespace host
