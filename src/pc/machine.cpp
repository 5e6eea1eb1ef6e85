// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's registry of parts and the default host.
#include "pc/machine.h"

#include <vector>

#include "pc/clock.h"

namespace pc {
namespace {

// Keeps the list of machine parts and the host in force. MachinePart constructors fill the list
// during static initialisation; reset_machine and configure_machine then walk it in registration
// order, skipping a part that gave no function for the job. The host is a plain pointer that
// starts at, and falls back to, a built-in one without input.
struct Part {
  const char* name;
  std::function<void()> reset;
  std::function<std::string(const MachineOptions&)> configure;
};

// A function-local static exists by the time the first MachinePart constructor runs, whichever
// source file is initialised first.
std::vector<Part>& parts() {
  static std::vector<Part> list;
  return list;
}

class DefaultHost final : public Host {
 public:
  void wait_for_key() override { throw ProgramExit{4, "no more input while waiting for a key"}; }
  void poll_keys() override {}
  void wait_ms(unsigned ms) override { clock().advance_by_ms(ms); }
};

DefaultHost default_host;
Host* current_host = &default_host;

}  // namespace

MachinePart::MachinePart(const char* name, std::function<void()> reset,
                         std::function<std::string(const MachineOptions&)> configure) {
  parts().push_back({name, std::move(reset), std::move(configure)});
}

Host& host() {
  return *current_host;
}
void set_host(Host* h) {
  current_host = h ? h : &default_host;
}

void reset_machine() {
  clock().reset();  // first: the other parts take their start from machine time
  for (auto& p : parts())
    if (p.reset) p.reset();
}

// Stops at the first part that objects; parts before it have already taken the options.
std::string configure_machine(const MachineOptions& options) {
  for (auto& p : parts()) {
    if (!p.configure) continue;
    std::string err = p.configure(options);
    if (!err.empty()) return err;
  }
  return {};
}

}  // namespace pc
