// SPDX-License-Identifier: GPL-2.0-or-later
// Preloaded into a tool by the tests that stop it with a signal: raises the signal numbered
// QTEST_RAISE_SIGNAL right after the QTEST_RAISE_AT-th temporary (a file or folder whose name
// ends in ".part") is made, so that the signal lands mid-run at a point the test knows.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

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
