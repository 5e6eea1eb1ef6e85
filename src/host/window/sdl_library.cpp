// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2's calls found by name in the library opened with the window.
#include "host/window/sdl_library.h"

#include "pc/shared_library.h"

namespace host {
namespace {

constexpr pc::LibraryName kSdl2{"libSDL2-2.0.so.0", "libsdl2-2.0-0"};

struct Loaded {
  pc::SharedLibrary library;
  SdlCalls calls;
  std::string error;  // why it did not load; empty when it did
};

void load(Loaded& l) {
  if (!l.library.open(kSdl2, &l.error)) return;
  bool ok = true;
#define QUORVEX_SDL_FIND(name) ok = ok && l.library.find("SDL_" #name, &l.calls.name, &l.error);
  QUORVEX_SDL_CALLS(QUORVEX_SDL_FIND)
#undef QUORVEX_SDL_FIND
}

Loaded& loaded() {
  static Loaded l;
  static const bool tried = (load(l), true);  // once: a missing library stays missing
  (void)tried;
  return l;
}

}  // namespace

bool load_sdl(std::string* error) {
  const Loaded& l = loaded();
  if (!l.error.empty() && error) *error = l.error;
  return l.error.empty();
}

const SdlCalls& sdl() {
  return loaded().calls;
}

}  // namespace host
