// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time and the timer tick.
#include "pc/clock.h"

#include <algorithm>
#include <array>

#include "pc/machine.h"

namespace pc {
namespace {

void bios_tick_1c() {}  // the BIOS's own 1Ch handler does nothing

std::array<dos::interrupt_handler, 256> power_on_vectors() {
  std::array<dos::interrupt_handler, 256> v{};
  v[0x1C] = bios_tick_1c;
  return v;
}

std::array<dos::interrupt_handler, 256> vectors = power_on_vectors();

void reset_vectors() {
  vectors = power_on_vectors();
}

const MachinePart clock_part("clock", [] {
  clock().reset();
  reset_vectors();
});

}  // namespace

void Clock::reset() {
  now_ = 0;
  next_tick_ = kTickPeriod;
  ticks_ = 0;
  in_tick_ = false;
  // Listeners stay: they are parts of the machine that reset themselves.
}

void Clock::add_listener(TimeListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
    listeners_.push_back(l);
}

void Clock::remove_listener(TimeListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void Clock::sync_listeners() {
  // Copy: a listener may remove itself while catching up.
  auto copy = listeners_;
  for (auto* l : copy) l->advance_to(now_);
}

void Clock::advance_to(Micros t) {
  if (t < now_) return;
  // A handler that waits would re-enter; ticks are not nested, as on the PC.
  while (!in_tick_ && next_tick_ <= t) {
    now_ = next_tick_;
    next_tick_ += kTickPeriod;
    ++ticks_;
    sync_listeners();
    in_tick_ = true;
    if (auto h = vectors[0x1C]) h();
    in_tick_ = false;
  }
  now_ = std::max(now_, t);
  sync_listeners();
}

Clock& clock() {
  static Clock c;
  return c;
}

}  // namespace pc

namespace dos {

interrupt_handler getvect(int vector) {
  return pc::vectors[static_cast<unsigned>(vector) & 0xFF];
}

void setvect(int vector, interrupt_handler handler) {
  pc::vectors[static_cast<unsigned>(vector) & 0xFF] = handler;
}

void delay(unsigned ms) {
  pc::host().wait_ms(ms);
}

}  // namespace dos
