// SPDX-License-Identifier: GPL-2.0-or-later
// Leaks a sanitizer build ignores: the desktop-bus connection that SDL's video opens and keeps
// until the process ends (this SDL has no way to close it). Unused in ordinary builds.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
