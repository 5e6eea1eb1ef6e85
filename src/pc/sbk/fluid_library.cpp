// SPDX-License-Identifier: GPL-2.0-or-later
// FluidSynth's calls found by name in the library opened at the first use.
#include "pc/sbk/fluid_library.h"

#include "pc/shared_library.h"

namespace pc::sbk {
namespace {

constexpr LibraryName kFluidSynth{"libfluidsynth.so.3", "libfluidsynth3"};

struct Loaded {
  SharedLibrary library;
  FluidCalls calls;
  std::string error;  // why it did not load; empty when it did
};

void load(Loaded& l) {
  if (!l.library.open(kFluidSynth, &l.error)) return;
  bool ok = true;
#define QUORVEX_FLUID_FIND(name) ok = ok && l.library.find(#name, &l.calls.name, &l.error);
  QUORVEX_FLUID_CALLS(QUORVEX_FLUID_FIND)
#undef QUORVEX_FLUID_FIND
  ok = ok &&
       l.library.find("g_log_set_default_handler", &l.calls.g_log_set_default_handler, &l.error);
  if (!ok) return;
  l.library.find("omp_set_num_threads", &l.calls.omp_set_num_threads, nullptr);
  l.library.find("omp_get_max_threads", &l.calls.omp_get_max_threads, nullptr);
  if (!l.calls.omp_set_num_threads || !l.calls.omp_get_max_threads) {
    l.calls.omp_set_num_threads = nullptr;
    l.calls.omp_get_max_threads = nullptr;
  }
}

}  // namespace

const FluidCalls* fluid_calls(std::string* error) {
  static Loaded loaded;
  static const bool tried = (load(loaded), true);  // once: a missing library stays missing
  (void)tried;
  if (loaded.error.empty()) return &loaded.calls;
  if (error) *error = loaded.error;
  return nullptr;
}

}  // namespace pc::sbk
