// SPDX-License-Identifier: GPL-2.0-or-later
// Headless waiting: the user's waits pass in no real time, so runs are fast and repeatable.
#include "host/headless/headless_host.h"

#include <algorithm>

#include "host/stop_signals.h"
#include "messages/messages.h"
#include "pc/clock.h"
#include "pc/keyboard.h"

namespace host {
namespace {
// A program polling kbhit without ever waiting would freeze virtual time; after this many
// polls at one moment the user's pending wait is taken as passed.
constexpr unsigned kPollsBeforeTimePasses = 1000;

// A long wait is machine work too (ticks, the sound rendered for it): a stop signal is
// looked at after each tenth of a second of it, so a day's wait cannot outlast Ctrl+C.
constexpr pc::Micros kStopCheckStep = 100'000;

void advance_to(pc::Micros t) {
  auto& c = pc::clock();
  for (;;) {
    c.advance_to(std::min(t, c.now() + kStopCheckStep));
    if (c.now() >= t) return;
    stop_if_signalled();
  }
}

}  // namespace

HeadlessHost::HeadlessHost(std::unique_ptr<ScriptPlayer> script) : script_(std::move(script)) {}

void HeadlessHost::out_of_input() const {
  if (!script_)
    throw pc::ProgramExit{4, msg::tr("the program waits for a key and there is no run script")};
  throw pc::ProgramExit{4, msg::trf("%s: the run script ran out while the program waits for a key",
                                    {script_->name()})};
}

void HeadlessHost::wait_for_key() {
  stop_if_signalled();
  auto& kb = pc::keyboard();
  auto& c = pc::clock();
  for (;;) {
    if (!script_) out_of_input();
    script_->run_due(c.now());
    if (!kb.empty()) return;
    if (auto until = script_->held_until(c.now())) {
      advance_to(*until);  // the user waits; the machine's time passes at once
      continue;
    }
    out_of_input();
  }
}

void HeadlessHost::poll_keys() {
  stop_if_signalled();
  auto& c = pc::clock();
  if (script_) script_->run_due(c.now());
  if (!pc::keyboard().empty()) return;
  // Polling with nothing left to come is waiting for a key that never arrives.
  if (!script_ || script_->exhausted(c.now())) out_of_input();
  if (c.now() == last_poll_time_) {
    if (++polls_at_same_time_ >= kPollsBeforeTimePasses) {
      polls_at_same_time_ = 0;
      if (auto until = script_->held_until(c.now())) {
        advance_to(*until);
        script_->run_due(c.now());
      }
    }
  } else {
    last_poll_time_ = c.now();
    polls_at_same_time_ = 0;
  }
}

void HeadlessHost::wait_ms(unsigned ms) {
  stop_if_signalled();
  auto& c = pc::clock();
  pc::Micros target = c.now() + static_cast<pc::Micros>(ms) * 1000;
  if (script_) {
    // A wait of the script that ends inside the delay is served inside it.
    for (;;) {
      script_->run_due(c.now());
      auto until = script_->held_until(c.now());
      if (!until || *until > target) break;
      advance_to(*until);
    }
  }
  advance_to(target);
  if (script_) script_->run_due(c.now());
}

void HeadlessHost::catch_up() {
  stop_if_signalled();
}

}  // namespace host
