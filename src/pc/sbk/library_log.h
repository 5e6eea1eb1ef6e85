// SPDX-License-Identifier: GPL-2.0-or-later
// What FluidSynth and the GLib beneath it have to say. None of it goes to standard error by
// itself: the first error since the last begin_library_log() is kept, so a failure can be
// explained in one line of ours.
#pragma once

#include <string>

namespace pc::sbk {

struct FluidCalls;

// Takes over both libraries' logs (once) and forgets what was kept.
void begin_library_log(const FluidCalls& fl);
// The first error or warning kept since begin_library_log(); empty when there was none.
std::string library_log_explanation();

}  // namespace pc::sbk
