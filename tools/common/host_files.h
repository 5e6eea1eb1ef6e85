// Whole host files read and written by the tools; failures throw std::runtime_error naming
// the path.
#pragma once

#include <string>

namespace qtool {

std::string read_file(const std::string& path);
// Through path + ".tmp" and a rename, so a failed run never leaves half a file behind.
void write_file_replacing(const std::string& path, const std::string& bytes);

}  // namespace qtool
