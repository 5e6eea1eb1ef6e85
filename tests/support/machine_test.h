// SPDX-License-Identifier: GPL-2.0-or-later
// Test fixture: every test starts on a freshly reset machine with the graphics screen open.
#pragma once

#include <gtest/gtest.h>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace qtest {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::set_host(nullptr);
    pc::reset_machine();
    int driver = bgi::DETECT, mode = 0;
    bgi::initgraph(&driver, &mode, "");
  }
  void TearDown() override { pc::set_host(nullptr); }

  static int px(int x, int y) { return pc::vga().pixel(x, y); }
};

}  // namespace qtest
