// SPDX-License-Identifier: GPL-2.0-or-later
// A front end's key press enters the DOS buffer whole or not at all.
#include <gtest/gtest.h>

#include <vector>

#include "host/key_input.h"
#include "pc/keyboard.h"
#include "support/machine_test.h"

namespace {

using KeyInput = qtest::MachineTest;
using host::enter_key_codes;

std::vector<int> drain() {
  std::vector<int> out;
  for (int c; (c = pc::keyboard().pop()) >= 0;) out.push_back(c);
  return out;
}

TEST_F(KeyInput, CodesEnterInOrderAndExtendedKeysStayTogether) {
  enter_key_codes({'a'});
  enter_key_codes({0, 72});
  enter_key_codes({});
  enter_key_codes({13});
  EXPECT_EQ(drain(), (std::vector<int>{'a', 0, 72, 13}));
}

TEST_F(KeyInput, APressThatDoesNotFitIsDroppedWhole) {
  for (int i = 0; i < 31; ++i) enter_key_codes({'x'});
  enter_key_codes({0, 80});  // two codes, one place left
  enter_key_codes({'y'});    // fills the last place
  enter_key_codes({'z'});
  auto codes = drain();
  ASSERT_EQ(codes.size(), 32u);
  EXPECT_EQ(codes.back(), 'y');
}

}  // namespace
