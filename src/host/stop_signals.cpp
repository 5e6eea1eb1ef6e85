// SPDX-License-Identifier: GPL-2.0-or-later
// The stop signals: a flag set by the handler, read by the hosts' wait loops.
#include "host/stop_signals.h"

#include <csignal>

#include "pc/machine.h"

namespace host {
namespace {

volatile std::sig_atomic_t pending = 0;
struct sigaction before_int, before_term, before_hup;
bool caught = false;

// Only an async-signal-safe store: the outputs are finished by the ordinary unwinding.
void on_stop(int sig) {
  pending = sig;
}

}  // namespace

void catch_stop_signals() {
  if (caught) return;
  struct sigaction sa = {};
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;  // the second signal takes its default course
  sigaction(SIGINT, &sa, &before_int);
  sigaction(SIGTERM, &sa, &before_term);
  // A closed terminal or a dropped connection is a request to stop like any other.
  sigaction(SIGHUP, &sa, &before_hup);
  caught = true;
}

void release_stop_signals() {
  if (caught) {
    sigaction(SIGINT, &before_int, nullptr);
    sigaction(SIGTERM, &before_term, nullptr);
    sigaction(SIGHUP, &before_hup, nullptr);
    caught = false;
  }
  pending = 0;
}

int stop_signal() {
  return pending;
}

void stop_if_signalled() {
  if (int sig = pending) throw pc::ProgramExit{128 + sig, {}};
}

}  // namespace host
