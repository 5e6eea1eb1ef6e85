// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a path inside a directory without ever leaving it, even while another process swaps
// symlinks in: the kernel's own confined lookup where it has one, else a walk that opens
// each component with O_NOFOLLOW from the directory above it.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens `relative` (components separated by '/', empty for the directory itself) below the
// directory open as root_fd, with open(2) flags and mode. Symlinks are followed only while
// they stay below the root; an absolute one counts as inside when it starts with root_path,
// the root's canonical path. Answers the descriptor, or -1 with errno (EXDEV for a path
// that would leave the root, ELOOP for too many links).
int open_beneath(int root_fd, const std::string& root_path, std::string_view relative, int flags,
                 unsigned mode = 0);

// Whether the kernel's confined lookup is used (tests run the walk on its own as well).
void use_kernel_lookup(bool use);

}  // namespace pc
