// SPDX-License-Identifier: GPL-2.0-or-later
// Whole host files read and written by the tools.
#include "host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "outfile/output_file.h"

namespace qtool {
namespace {

// Reads whole files under a size cap and writes them through host_output, turning failures into
// std::runtime_error. The two public readers share one template and differ in the container they
// return. An input of exactly max_bytes is accepted; one byte more is refused.
std::runtime_error too_big(const std::string& path, std::uint64_t max_bytes) {
  return std::runtime_error(path + ": larger than " + std::to_string(max_bytes) +
                            " bytes, the most this input can hold");
}

// Closes the descriptor on the return and on every throw of read_capped once the open has
// succeeded.
struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() { ::close(fd); }
};

template <typename Bytes>
Bytes read_capped(const std::string& path, std::uint64_t max_bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(path + ": cannot be opened (" + std::strerror(errno) + ")");
  ClosedAtEnd closed{fd};
  Bytes bytes;
  struct stat st {};
  // Only a regular file is judged by st_size before reading; a device such as /dev/zero gets past
  // this and is stopped by the cap in the loop.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) throw too_big(path, max_bytes);
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(path + ": read error (" + std::strerror(errno) + ")");
    // End of file: an empty input gives an empty container, not an error.
    if (n == 0) return bytes;
    // A file that grows while it is read, or one whose size the host does not know.
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) throw too_big(path, max_bytes);
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

}  // namespace

std::string read_file(const std::string& path, std::uint64_t max_bytes) {
  return read_capped<std::string>(path, max_bytes);
}

std::vector<std::uint8_t> read_bytes(const std::string& path, std::uint64_t max_bytes) {
  return read_capped<std::vector<std::uint8_t>>(path, max_bytes);
}

void write_file_replacing(const std::string& path, const std::string& bytes) {
  // write_file reports by string, and an empty one means success.
  if (std::string err = host_output::write_file(path, bytes); !err.empty())
    throw std::runtime_error(err);
}

}  // namespace qtool
