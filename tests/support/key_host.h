// SPDX-License-Identifier: GPL-2.0-or-later
// A host for in-process runs of the program: it hands over one key per wait and keeps the
// screen as it was at each wait, so tests can look at every dialogue the program showed.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/screen_text.h"

namespace qtest {

class KeyHost : public pc::Host {
 public:
  // Keys in run-script spelling, one a word: Enter, Esc, Up, Down, Left, Right, a single
  // character, or a decimal code.
  explicit KeyHost(const std::string& keys);
  void wait_for_key() override;  // ends the program with status 4 once the keys are spent
  void poll_keys() override {}
  void wait_ms(unsigned ms) override;

  // Colour numbers (640 * 480) at each wait for a key, in order.
  const std::vector<std::vector<std::uint8_t>>& screens() const { return screens_; }
  // The texts shown at each wait for a key, in order.
  const std::vector<std::vector<pc::ShownText>>& texts() const { return texts_; }

 private:
  std::deque<std::pair<bool, std::uint8_t>> keys_;  // (extended, code)
  std::vector<std::vector<std::uint8_t>> screens_;
  std::vector<std::vector<pc::ShownText>> texts_;
};

}  // namespace qtest
