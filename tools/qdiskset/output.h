// SPDX-License-Identifier: GPL-2.0-or-later
// The one way qdiskset writes a file: whole, or not at all when a stop signal ends the run.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace qdiskset {

// Writes bytes to path through a temporary renamed over it. When SIGINT or SIGTERM came
// (see host::catch_stop_signals) before it is put in place, the temporary is dropped,
// the target stays as it was and pc::ProgramExit is thrown. Throws ToolError naming the path
// when it cannot be written. With modified, the file gets that date (modification and access).
void write_host_file(const std::string& path, std::string_view bytes,
                     const std::timespec* modified = nullptr);

}  // namespace qdiskset
