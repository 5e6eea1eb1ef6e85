// SPDX-License-Identifier: GPL-2.0-or-later
// Whole host files read and written by the tools; failures throw std::runtime_error naming
// the path.
#pragma once

#include <string>

namespace qtool {

std::string read_file(const std::string& path);
// Through host_output::write_file: a failed run leaves no half file and keeps the old one.
void write_file_replacing(const std::string& path, const std::string& bytes);

}  // namespace qtool
