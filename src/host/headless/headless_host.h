// SPDX-License-Identifier: GPL-2.0-or-later
// The headless front end: no window, no audio device, keys only from the run script, and
// virtual machine time that waiting advances at once.
#pragma once

#include <memory>

#include "host/script_player.h"
#include "pc/machine.h"

namespace host {

class HeadlessHost final : public pc::Host {
 public:
  // Without a script every wait for a key ends the run (status 4).
  explicit HeadlessHost(std::unique_ptr<ScriptPlayer> script = nullptr);

  void wait_for_key() override;
  void poll_keys() override;
  void wait_ms(unsigned ms) override;
  void catch_up() override;

  const ScriptPlayer* script() const { return script_.get(); }

 private:
  [[noreturn]] void out_of_input() const;

  std::unique_ptr<ScriptPlayer> script_;
  pc::Micros last_poll_time_ = -1;
  unsigned polls_at_same_time_ = 0;
};

}  // namespace host
