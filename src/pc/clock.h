// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time, the 18.2 Hz timer tick with its interrupt 1Ch hook, and delay.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

using Micros = std::int64_t;  // machine time in microseconds since power-on

// Something that must catch up with machine time before a tick or a state change is seen
// (the audio mixer renders up to the new time).
class TimeListener {
 public:
  virtual ~TimeListener() = default;
  virtual void advance_to(Micros now) = 0;
};

class Clock {
 public:
  static constexpr Micros kTickPeriod = 54925;  // 1/18.2 s, as the PIT gives it

  void reset();
  Micros now() const { return now_; }
  double now_ms() const { return static_cast<double>(now_) / 1000.0; }

  // Moves machine time forward to t (never back), firing each timer tick that falls on the
  // way: listeners first catch up to the tick's time, then the 1Ch handler runs.
  void advance_to(Micros t);
  void advance_by_ms(double ms) { advance_to(now_ + static_cast<Micros>(ms * 1000.0)); }

  Micros next_tick() const { return next_tick_; }
  std::uint64_t ticks() const { return ticks_; }

  void add_listener(TimeListener* l);
  void remove_listener(TimeListener* l);
  // Brings every listener up to now (before a state change they must see in order).
  void sync_listeners();

 private:
  Micros now_ = 0;
  Micros next_tick_ = kTickPeriod;
  std::uint64_t ticks_ = 0;
  bool in_tick_ = false;
  std::vector<TimeListener*> listeners_;
};

Clock& clock();

}  // namespace pc

namespace dos {

using interrupt_handler = void (*)();

// Interrupt vectors as the program sees them; only 1Ch (the user timer tick) is raised.
interrupt_handler getvect(int vector);
void setvect(int vector, interrupt_handler handler);

// Waits ms milliseconds of machine time (the host decides how).
void delay(unsigned ms);

}  // namespace dos
