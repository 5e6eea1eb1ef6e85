// SPDX-License-Identifier: GPL-2.0-or-later
// A host for in-process tests that runs the next step each time the program waits for a key.
#pragma once

#include <functional>
#include <vector>

#include "pc/machine.h"

namespace qtest {

class StepHost final : public pc::Host {
 public:
  std::vector<std::function<void()>> steps;
  std::size_t next = 0;
  void wait_for_key() override {
    if (next >= steps.size()) throw pc::ProgramExit{4, "out of steps"};
    steps[next++]();
  }
  void poll_keys() override {}
  void wait_ms(unsigned) override {}
};

}  // namespace qtest
