// SPDX-License-Identifier: GPL-2.0-or-later
// Confined path lookup: openat2 with RESOLVE_BENEATH, or a component walk with O_NOFOLLOW.
#include "pc/media/beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <vector>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define QUORVEX_HAVE_OPENAT2 1
#endif

namespace pc {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one lookup

// Shared by qdiskset's threads (verify -j): what one finds out holds for all.
std::atomic<bool> kernel_lookup{true};

void split_into(std::string_view path, std::deque<std::string>* out, bool front) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (front)
    out->insert(out->begin(), parts.begin(), parts.end());
  else
    out->insert(out->end(), parts.begin(), parts.end());
}

bool read_link(int dir_fd, const char* name, std::string* target) {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = ::readlinkat(dir_fd, name, buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      *target = std::move(buf);
      return true;
    }
    if (buf.size() >= 65536) {
      errno = ENAMETOOLONG;
      return false;
    }
    buf.resize(buf.size() * 2);
  }
}

// A link's target as components to walk: relative ones from where the link is, absolute
// ones from the root when they name a place inside it.
bool follow(const std::string& target, const std::string& root_path, std::vector<UniqueFd>* stack,
            std::deque<std::string>* rest) {
  std::string_view t = target;
  if (!t.empty() && t.front() == '/') {
    std::string_view root = root_path;
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    bool inside = root == "/" || (t.substr(0, root.size()) == root &&
                                  (t.size() == root.size() || t[root.size()] == '/'));
    if (!inside) {
      errno = EXDEV;
      return false;
    }
    t.remove_prefix(root == "/" ? 1 : root.size());
    stack->resize(1);
  }
  split_into(t, rest, true);
  return true;
}

int walk(int root_fd, const std::string& root_path, std::string_view relative, int flags,
         unsigned mode) {
  std::vector<UniqueFd> stack;
  stack.emplace_back(::openat(root_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!stack.back()) return -1;
  std::deque<std::string> rest;
  split_into(relative, &rest, false);
  int links = 0;
  auto another_link = [&] {
    if (++links <= kMaxLinks) return true;
    errno = ELOOP;
    return false;
  };
  while (!rest.empty()) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (stack.size() == 1) {
        errno = EXDEV;
        return -1;
      }
      stack.pop_back();
      continue;
    }
    int dir = stack.back().get();
    if (rest.empty()) {
      // The last component with the caller's flags; a symlink here answers ELOOP (or, with
      // O_PATH, opens the link itself) and is then followed by hand.
      int fd = ::openat(dir, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
      bool is_link = false;
      if (fd >= 0 && (flags & O_PATH)) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
          ::close(fd);
          return -1;
        }
        is_link = S_ISLNK(st.st_mode);
        if (is_link) ::close(fd);
      } else if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) && !(flags & O_EXCL)) {
        // O_DIRECTORY on a link answers ENOTDIR: look at what the name is.
        int saved = errno;
        struct stat st {};
        is_link =
            ::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        errno = saved;
      }
      if (!is_link) return fd;
    } else {
      UniqueFd next(::openat(dir, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (!next) return -1;
      struct stat st {};
      if (::fstat(next.get(), &st) != 0) return -1;
      if (S_ISDIR(st.st_mode)) {
        stack.push_back(std::move(next));
        continue;
      }
      if (!S_ISLNK(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
      }
    }
    std::string target;
    if (!another_link() || !read_link(dir, part.c_str(), &target)) return -1;
    if (!follow(target, root_path, &stack, &rest)) return -1;
    if (rest.empty()) rest.emplace_back(".");  // a link to the root itself
  }
  // The root itself (or a link that leads back to a directory on the stack).
  return ::openat(stack.back().get(), ".", flags | O_CLOEXEC, mode);
}

#ifdef QUORVEX_HAVE_OPENAT2
std::atomic<bool> openat2_missing{false};

int kernel_open(int root_fd, std::string_view relative, int flags, unsigned mode) {
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  std::string path = relative.empty() ? std::string(".") : std::string(relative);
  for (int attempt = 0; attempt < 8; ++attempt) {
    long fd = ::syscall(SYS_openat2, root_fd, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) return static_cast<int>(fd);
  }
  return -1;
}
#endif

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

void use_kernel_lookup(bool use) {
  kernel_lookup = use;
}

int open_beneath(int root_fd, const std::string& root_path, std::string_view relative, int flags,
                 unsigned mode) {
#ifdef QUORVEX_HAVE_OPENAT2
  if (kernel_lookup && !openat2_missing) {
    int fd = kernel_open(root_fd, relative, flags, mode);
    if (fd >= 0) return fd;
    if (errno == ENOSYS || errno == EPERM) {
      openat2_missing = true;  // an old kernel, or a sandbox that forbids the call
    } else if (errno != EXDEV && errno != EAGAIN) {
      return -1;
    }
    // EXDEV also comes from an absolute link that stays inside; the walk knows those.
  }
#endif
  return walk(root_fd, root_path, relative, flags, mode);
}

}  // namespace pc
