// SPDX-License-Identifier: GPL-2.0-or-later
// The one way qdiskset writes a file: whole, or not at all when a stop signal ends the run.
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/stop_signals.h"
#include "outfile/output_file.h"
#include "tool_error.h"

namespace qdiskset {

void write_host_file(const std::string& path, std::string_view bytes) {
  host_output::PendingFile out;
  std::string err = out.open(path);
  if (err.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
    err = std::strerror(errno);
  // The last moment at which the target is still the one that was there before.
  host::stop_if_signalled();
  if (err.empty()) err = out.commit();
  if (!err.empty()) throw ToolError(path + ": " + err);
}

}  // namespace qdiskset
