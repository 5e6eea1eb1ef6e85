// SPDX-License-Identifier: GPL-2.0-or-later
// The one emulated PC of the process: reset, configuration hooks, the host that runs it.
#pragma once

#include <functional>
#include <string>

#include "pc/options.h"

namespace pc {

// Thrown by the emulated PC to end the program with an exit status (the user aborted in the
// critical-error dialogue, a run script ran out, ...). main() catches it.
struct ProgramExit {
  int status;
  std::string message;  // one line for standard error, or empty
};

// The front end that runs the machine: it decides what waiting means. Headless it runs the
// script in virtual time; in a window it pumps events in real time.
class Host {
 public:
  virtual ~Host() = default;
  // getch found the keyboard buffer empty: return once a key is in it.
  virtual void wait_for_key() = 0;
  // kbhit found the keyboard buffer empty: let due input arrive, without waiting.
  virtual void poll_keys() = 0;
  // delay(ms): let ms milliseconds of machine time pass.
  virtual void wait_ms(unsigned ms) = 0;
  // The screen changed mode (initgraph / closegraph).
  virtual void graphics_mode_changed(bool graphics) {}
  // The program is busy between waits (drawing, reading files): a real-time host brings
  // machine time up to date here, so ticks and sound keep going. Must stay cheap.
  virtual void catch_up() {}
};

// The host in force. The default one has no input: waiting for a key ends the program with
// status 4, and delay advances virtual time.
Host& host();
void set_host(Host* host);  // nullptr restores the default

// Brings every part of the machine back to its power-on state (tests call this first).
void reset_machine();

// Applies the options to every part of the machine. Returns an empty string, or one line
// saying what is wrong (the caller exits with status 2).
std::string configure_machine(const MachineOptions& options);

// Parts of the machine register here once, at static initialisation.
struct MachinePart {
  MachinePart(const char* name, std::function<void()> reset,
              std::function<std::string(const MachineOptions&)> configure = nullptr);
};

}  // namespace pc
