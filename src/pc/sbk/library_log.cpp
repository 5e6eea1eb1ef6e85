// SPDX-License-Identifier: GPL-2.0-or-later
// FluidSynth's log functions and GLib's default handler both land here. Sample loading can
// log from worker threads, so what is kept is kept under a lock.
#include "pc/sbk/library_log.h"

#include <mutex>

#include "pc/sbk/fluid_library.h"

namespace pc::sbk {
namespace {

std::mutex& kept_lock() {
  static std::mutex m;
  return m;
}
std::string& kept() {
  static std::string first;
  return first;
}

// Its first line, so the explanation fits in ours.
void keep(const char* message) {
  if (!message) return;
  std::string line(message);
  line = line.substr(0, line.find_first_of("\r\n"));
  if (line.empty()) return;
  std::lock_guard<std::mutex> hold(kept_lock());
  if (kept().empty()) kept() = line;
}

void from_fluid(int level, const char* message, void*) {
  if (level == FLUID_PANIC || level == FLUID_ERR) keep(message);
}

void from_glib(const gchar*, GLogLevelFlags level, const gchar* message, gpointer) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) keep(message);
}

}  // namespace

void begin_library_log(const FluidCalls& fl) {
  static const bool taken = [&fl] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
      fl.fluid_set_log_function(level, from_fluid, nullptr);
    fl.g_log_set_default_handler(from_glib, nullptr);
    return true;
  }();
  (void)taken;
  std::lock_guard<std::mutex> hold(kept_lock());
  kept().clear();
}

std::string library_log_explanation() {
  std::lock_guard<std::mutex> hold(kept_lock());
  return kept();
}

}  // namespace pc::sbk
