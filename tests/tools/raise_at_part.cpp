// SPDX-License-Identifier: GPL-2.0-or-later
// Preloaded into a tool by the tests that stop it with a signal: raises the signal numbered
// QTEST_RAISE_SIGNAL right after the QTEST_RAISE_AT-th temporary (a file or folder whose name
// ends in ".part") is made, right after the first rename from or to the name
// QTEST_RAISE_AT_RENAME, or right after the QTEST_RAISE_AT_READ-th read, so that the signal
// lands mid-run at a point the test knows. Each read after that one says so on standard error.
// QTEST_NO_EXCHANGE makes renameat2 answer as a file system that cannot swap two names.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int made = 0;

void after_making(const char* path, int result) {
  std::size_t n = std::strlen(path);
  if (result < 0 || n < 5 || std::strcmp(path + n - 5, ".part") != 0) return;
  const char* at = std::getenv("QTEST_RAISE_AT");
  const char* sig = std::getenv("QTEST_RAISE_SIGNAL");
  if (at && sig && ++made == std::atoi(at)) std::raise(std::atoi(sig));
}

bool named(const char* path, const char* name) {
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

void after_renaming(const char* from, const char* to, int result) {
  const char* name = std::getenv("QTEST_RAISE_AT_RENAME");
  const char* sig = std::getenv("QTEST_RAISE_SIGNAL");
  if (result == 0 && name && sig && (named(from, name) || named(to, name)))
    std::raise(std::atoi(sig));
}

using OpenAt = int (*)(int, const char*, int, ...);

}  // namespace

extern "C" int openat(int dir, const char* path, int flags, ...) {
  static OpenAt real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
  va_list args;
  va_start(args, flags);
  int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
  va_end(args);
  int fd = real(dir, path, flags, mode);
  if (flags & O_CREAT) after_making(path, fd);
  return fd;
}

// The same function under the name a build with 64-bit file offsets calls.
extern "C" int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));

extern "C" int mkdirat(int dir, const char* path, mode_t mode) {
  using MkdirAt = int (*)(int, const char*, mode_t);
  static MkdirAt real = reinterpret_cast<MkdirAt>(dlsym(RTLD_NEXT, "mkdirat"));
  int r = real(dir, path, mode);
  after_making(path, r);
  return r;
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  using RenameAt = int (*)(int, const char*, int, const char*);
  static RenameAt real = reinterpret_cast<RenameAt>(dlsym(RTLD_NEXT, "renameat"));
  int r = real(from_dir, from, to_dir, to);
  after_renaming(from, to, r);
  return r;
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
  using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned);
  static RenameAt2 real = reinterpret_cast<RenameAt2>(dlsym(RTLD_NEXT, "renameat2"));
  if ((flags & RENAME_EXCHANGE) && std::getenv("QTEST_NO_EXCHANGE")) {
    errno = EINVAL;  // as a file system without it answers
    return -1;
  }
  int r = real(from_dir, from, to_dir, to, flags);
  after_renaming(from, to, r);
  return r;
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  static Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  static int reads = 0;
  const char* at = std::getenv("QTEST_RAISE_AT_READ");
  const char* sig = std::getenv("QTEST_RAISE_SIGNAL");
  if (at && sig && reads >= std::atoi(at)) {
    static const char kSaid[] = "qtest: a read after the signal\n";
    (void)!::write(2, kSaid, sizeof kSaid - 1);
  }
  ssize_t n = real(fd, buffer, size);
  if (at && sig && ++reads == std::atoi(at)) std::raise(std::atoi(sig));
  return n;
}
