// SPDX-License-Identifier: GPL-2.0-or-later
// The one way qdiskset writes a file: whole, or not at all when a stop signal ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "tool_error.h"

namespace qdiskset {

// Writes bytes to path through a temporary renamed over it. When SIGINT or SIGTERM came
// (see host::catch_stop_signals) before it is put in place, the temporary is dropped,
// the target stays as it was and pc::ProgramExit is thrown. Throws OutputError naming the
// path when it cannot be written.
void write_host_file(const std::string& path, std::string_view bytes);

// What write_host_file throws when the file cannot be written.
struct OutputError : ToolError {
  using ToolError::ToolError;
};

// The same with the bytes that fill hands to put, in as many pieces as it likes, so that a
// big file is never held whole. Whatever fill throws drops the temporary and passes on. With
// modified, the file gets that date (modification and access) before it is put in place.
using PutBytes = std::function<void(const std::uint8_t*, std::size_t)>;
void write_host_file(const std::string& path, const std::function<void(const PutBytes&)>& fill,
                     const std::timespec* modified = nullptr);

}  // namespace qdiskset
