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

void write_host_file(const std::string& path, std::string_view bytes) {
  write_host_file(path, [&](const PutBytes& put) {
    put(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  });
}

void write_host_file(const std::string& path, const std::function<void(const PutBytes&)>& fill,
                     const std::timespec* modified) {
  host_output::PendingFile out;
  if (std::string err = out.open(path); !err.empty()) throw OutputError(path + ": " + err);
  fill([&](const std::uint8_t* data, std::size_t size) {
    if (std::fwrite(data, 1, size, out.stream()) != size)
      throw OutputError(path + ": " + std::strerror(errno));
  });
  // Dated once every byte is written, so that nothing written after moves the date on.
  if (modified) {
    const std::timespec times[2] = {*modified, *modified};
    if (std::fflush(out.stream()) != 0 || ::futimens(fileno(out.stream()), times) != 0)
      throw OutputError(path + ": " + std::strerror(errno));
  }
  // The last moment at which the target is still the one that was there before.
  host::stop_if_signalled();
  if (std::string err = out.commit(); !err.empty()) throw OutputError(path + ": " + err);
}

}  // namespace qdiskset
