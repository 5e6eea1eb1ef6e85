// SPDX-License-Identifier: GPL-2.0-or-later
// SDL reaches ALSA through the one libasound of the process, so its handler is ours to set.
#include "host/window/alsa_quiet.h"

#include <alsa/asoundlib.h>

namespace host {
namespace {

void drop(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silence_alsa_errors() {
  snd_lib_error_set_handler(drop);
}

}  // namespace host
