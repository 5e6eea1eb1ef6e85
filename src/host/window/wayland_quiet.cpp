// SPDX-License-Identifier: GPL-2.0-or-later
// SDL reaches Wayland through the one libwayland-client of the process, so its log handler
// is ours to set. Opened by name, as SDL opens it: a system without it has nothing to silence.
#include "host/window/wayland_quiet.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "pc/shared_library.h"

namespace host {
namespace {

constexpr pc::LibraryName kWayland{"libwayland-client.so.0", "libwayland-client0"};

using LogHandler = void (*)(const char* format, va_list args);

std::atomic<bool> quiet{false};

// The library's own handler prints the line as it is.
void handle(const char* format, va_list args) {
  if (!quiet) std::vfprintf(stderr, format, args);
}

}  // namespace

QuietWayland::QuietWayland() {
  static pc::SharedLibrary wayland;
  static bool installed = [] {
    void (*set_handler)(LogHandler) = nullptr;
    if (!wayland.open(kWayland, nullptr) ||
        !wayland.find("wl_log_set_handler_client", &set_handler, nullptr))
      return false;
    set_handler(handle);
    return true;
  }();
  if (installed) quiet = true;
}

QuietWayland::~QuietWayland() {
  quiet = false;
}

}  // namespace host
