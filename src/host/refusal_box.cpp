// SPDX-License-Identifier: GPL-2.0-or-later
// The refusal of a desktop start, in SDL's message box.
#include "host/refusal_box.h"

#include <cstdio>

#include "host/shown_text.h"
#ifndef __EMSCRIPTEN__
#include "host/window/sdl_library.h"
#endif

namespace host {
namespace {

bool box = false;
std::string last;

}  // namespace

void use_refusal_box(bool on) {
  box = on;
}

void note_said(const std::string& line) {
  last = line;
}

void say_refusal(const std::string& line) {
  std::fprintf(stderr, "quorvex-setup: %s\n", shown(line).c_str());
  note_said(line);
}

void show_refusal() {
#ifndef __EMSCRIPTEN__
  if (!box || last.empty()) return;
  std::string error;
  if (!load_sdl(&error)) return;  // standard error has it still
  sdl().ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "quorvex-setup", shown(last).c_str(), nullptr);
#endif
}

}  // namespace host
