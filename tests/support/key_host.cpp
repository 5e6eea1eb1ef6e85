// SPDX-License-Identifier: GPL-2.0-or-later
// The in-process key host.
#include "support/key_host.h"

#include <sstream>
#include <stdexcept>

#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/vga.h"

namespace qtest {

// Names are matched first, then any one-character word stands for itself, so "5" gives code 53
// while "13" goes through std::stoi and equals Enter. A longer word that does not start with a
// number makes std::stoi throw.
KeyHost::KeyHost(const std::string& keys) {
  std::istringstream in(keys);
  std::string k;
  while (in >> k) {
    if (k == "Enter")
      keys_.push_back({false, 13});
    else if (k == "Esc")
      keys_.push_back({false, 27});
    else if (k == "Up")
      keys_.push_back({true, pc::scan::kUp});
    else if (k == "Down")
      keys_.push_back({true, pc::scan::kDown});
    else if (k == "Left")
      keys_.push_back({true, pc::scan::kLeft});
    else if (k == "Right")
      keys_.push_back({true, pc::scan::kRight});
    else if (k == "F1")
      keys_.push_back({true, pc::scan::kF1});
    else if (k.size() == 1)
      keys_.push_back({false, static_cast<std::uint8_t>(k[0])});
    else
      keys_.push_back({false, static_cast<std::uint8_t>(std::stoi(k))});
  }
}

// The screen and its texts are stored before the queue is checked, so a script of three keys that
// runs out leaves four entries, the last being the wait that got no key.
void KeyHost::wait_for_key() {
  std::vector<std::uint8_t> screen(pc::Vga::kWidth * pc::Vga::kHeight);
  pc::vga().to_indexed(screen.data());
  screens_.push_back(std::move(screen));
  texts_.push_back(pc::shown_texts());
  if (keys_.empty()) throw pc::ProgramExit{4, "no more keys"};
  auto [extended, code] = keys_.front();
  keys_.pop_front();
  if (extended)
    pc::keyboard().push_extended(code);
  else
    pc::keyboard().push_char(code);
}

void KeyHost::wait_ms(unsigned ms) {
  pc::clock().advance_by_ms(ms);
}

}  // namespace qtest
