// SPDX-License-Identifier: GPL-2.0-or-later
// libwayland-client's own lines while SDL looks for a display, silenced: when none can be
// reached the window says so in one line of its own.
#pragma once

namespace host {

// While alive, what libwayland-client would print on standard error is dropped; afterwards
// it is printed as the library would.
class QuietWayland {
 public:
  QuietWayland();
  ~QuietWayland();
  QuietWayland(const QuietWayland&) = delete;
  QuietWayland& operator=(const QuietWayland&) = delete;
};

}  // namespace host
