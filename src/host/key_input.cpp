// SPDX-License-Identifier: GPL-2.0-or-later
// One key press into the DOS keyboard buffer.
#include "host/key_input.h"

#include "pc/keyboard.h"

namespace host {
namespace {
constexpr std::size_t kBufferLimit = 32;  // the BIOS buffer holds 15 keys (16 with codes)
}  // namespace

void enter_key_codes(const std::vector<std::uint8_t>& codes) {
  auto& kb = pc::keyboard();
  if (codes.empty() || kb.size() + codes.size() > kBufferLimit) return;
  if (codes.size() == 2 && codes[0] == 0)
    kb.push_extended(codes[1]);
  else
    for (auto c : codes) kb.push_char(c);
}

}  // namespace host
