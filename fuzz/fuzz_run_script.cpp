// SPDX-License-Identifier: GPL-2.0-or-later
// The run-script parser on any bytes: a script or one line naming the mistake, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/run_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = host::parse_run_script(text, "fuzz.txt");
  if (!parsed.error.empty()) {
    // A mistake is one line that names the file and leaves no commands behind.
    if (parsed.error.find('\n') != std::string::npos || !parsed.script.commands.empty() ||
        parsed.error.rfind("fuzz.txt:", 0) != 0)
      std::abort();
    return 0;
  }
  for (const auto& c : parsed.script.commands) {
    if (c.line < 1) std::abort();
    if (c.kind == host::ScriptCommand::Kind::kKeys) {
      if (c.keys.empty()) std::abort();
      for (const auto& k : c.keys)
        if (k.empty() || k.size() > 2 || (k.size() == 2 && k[0] != 0) ||
            (k.size() == 1 && k[0] == 0))
          std::abort();
    }
    if (c.kind == host::ScriptCommand::Kind::kWait && c.wait_ms < 0) std::abort();
  }
  return 0;
}
