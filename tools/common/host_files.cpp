// SPDX-License-Identifier: GPL-2.0-or-later
// Whole host files read and written by the tools.
#include "host_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "outfile/output_file.h"

namespace qtool {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be opened");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file_replacing(const std::string& path, const std::string& bytes) {
  if (std::string err = host_output::write_file(path, bytes); !err.empty())
    throw std::runtime_error(err);
}

}  // namespace qtool
