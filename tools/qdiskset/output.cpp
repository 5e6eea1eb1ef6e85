// SPDX-License-Identifier: GPL-2.0-or-later
// The one way qdiskset writes a file: whole, or not at all when a stop signal ends the run.
#include "output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/stop_signals.h"
#include "outfile/output_file.h"
#include "tool_error.h"

namespace qdiskset {

void write_host_file(const std::string& path, std::string_view bytes,
                     const std::timespec* modified) {
  host_output::PendingFile out;
  std::string err = out.open(path);
  if (err.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
    err = std::strerror(errno);
  // Dated once every byte is written, so that nothing written after moves the date on.
  const std::timespec times[2] = {modified ? *modified : std::timespec{},
                                  modified ? *modified : std::timespec{}};
  if (err.empty() && modified &&
      (std::fflush(out.stream()) != 0 || ::futimens(fileno(out.stream()), times) != 0))
    err = std::strerror(errno);
  // The last moment at which the target is still the one that was there before.
  host::stop_if_signalled();
  if (err.empty()) err = out.commit();
  if (!err.empty()) throw ToolError(path + ": " + err);
}

}  // namespace qdiskset
