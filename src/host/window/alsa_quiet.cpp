// SPDX-License-Identifier: GPL-2.0-or-later
// SDL reaches ALSA through the one libasound of the process, so its handler is ours to set.
// Opened by name, as SDL is: a system without ALSA has nothing to silence.
#include "host/window/alsa_quiet.h"

#include <alsa/asoundlib.h>

#include "pc/shared_library.h"

namespace host {
namespace {

constexpr pc::LibraryName kAlsa{"libasound.so.2", "libasound2"};

void drop(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silence_alsa_errors() {
  static pc::SharedLibrary alsa;
  decltype(&snd_lib_error_set_handler) set_handler = nullptr;
  if (alsa.open(kAlsa, nullptr) && alsa.find("snd_lib_error_set_handler", &set_handler, nullptr))
    set_handler(drop);
}

}  // namespace host
