// SPDX-License-Identifier: GPL-2.0-or-later
// FluidSynth, opened the first time the soundfont synthesizer plays: every call of it that
// the synthesizer and its log make, found once in the library.
#pragma once

#include <fluidsynth.h>
#include <glib.h>

#include <string>

namespace pc::sbk {

// Every FluidSynth call that the synthesizer and its log make.
// clang-format off
#define QUORVEX_FLUID_CALLS(X) \
  X(fluid_is_soundfont) \
  X(new_fluid_settings) \
  X(delete_fluid_settings) \
  X(fluid_settings_setnum) \
  X(fluid_settings_setint) \
  X(new_fluid_synth) \
  X(delete_fluid_synth) \
  X(fluid_synth_sfload) \
  X(fluid_synth_noteon) \
  X(fluid_synth_noteoff) \
  X(fluid_synth_key_pressure) \
  X(fluid_synth_cc) \
  X(fluid_synth_program_change) \
  X(fluid_synth_channel_pressure) \
  X(fluid_synth_pitch_bend) \
  X(fluid_synth_write_float) \
  X(fluid_synth_all_notes_off) \
  X(fluid_synth_all_sounds_off) \
  X(fluid_synth_system_reset) \
  X(fluid_set_log_function)
// clang-format on

struct FluidCalls {
#define QUORVEX_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  QUORVEX_FLUID_CALLS(QUORVEX_FLUID_POINTER)
#undef QUORVEX_FLUID_POINTER
  // GLib, which FluidSynth brings, logs some of FluidSynth's failures.
  decltype(&::g_log_set_default_handler) g_log_set_default_handler = nullptr;
  // OpenMP's width, when this FluidSynth was built with it; else both null.
  void (*omp_set_num_threads)(int) = nullptr;
  int (*omp_get_max_threads)() = nullptr;
};

// The library's calls, loaded on the first call; nullptr and a one-line reason naming the
// Debian package when the library or one of its calls is missing.
const FluidCalls* fluid_calls(std::string* error);

}  // namespace pc::sbk
