// SPDX-License-Identifier: GPL-2.0-or-later
// Whole host files read and written by the tools; failures throw std::runtime_error naming
// the path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qtool {

// The whole file, which must hold at most max_bytes: a larger one is refused before it is
// read when the host knows its size, and as soon as it passes the cap when it does not (a
// pipe, a device). A read error is an error, never a shorter file.
std::string read_file(const std::string& path, std::uint64_t max_bytes);
std::vector<std::uint8_t> read_bytes(const std::string& path, std::uint64_t max_bytes);
// Through host_output::write_file: a failed run leaves no half file and keeps the old one.
void write_file_replacing(const std::string& path, const std::string& bytes);

}  // namespace qtool
