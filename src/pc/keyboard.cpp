// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer and getch / kbhit.
#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {
namespace {
const MachinePart keyboard_part("keyboard", [] { keyboard().reset(); });
}  // namespace

int Keyboard::pop() {
  if (buffer_.empty()) return -1;
  int c = buffer_.front();
  buffer_.pop_front();
  return c;
}

Keyboard& keyboard() {
  static Keyboard k;
  return k;
}

}  // namespace pc

namespace dos {

int getch() {
  auto& k = pc::keyboard();
  while (k.empty()) pc::host().wait_for_key();
  return k.pop();
}

int kbhit() {
  auto& k = pc::keyboard();
  if (k.empty()) pc::host().poll_keys();
  return k.empty() ? 0 : 1;
}

}  // namespace dos
