// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and writing host files at an offset; the free-space budget of a fixed size.
#include "pc/media/host_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/dos.h"

namespace pc {

// Moves bytes between a DOS program and an open host descriptor at explicit offsets, answering 0
// or a DOS error number. Each handle owns its descriptor and closes it at the end, but shares the
// file size and the free-space budget through pointers, so growth made through one handle shows in
// the others that hold the same size. Reads rely on that shared size instead of asking the host,
// so write and truncate must keep it, and the budget, in step with the file.
HostFile::~HostFile() {
  ::close(fd_);
}

std::uint32_t HostFile::size() const {
  return size_->bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size_->bytes);
}

std::uint16_t HostFile::read(std::uint32_t offset, void* buffer, std::uint32_t count,
                             std::uint32_t* done) {
  *done = 0;
  // The size is known, so the end of the file costs no host call.
  if (offset >= size_->bytes) return 0;
  // With 100 bytes in the file, a read of 50 at offset 90 is cut to 10.
  count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, size_->bytes - offset));
  auto* out = static_cast<char*>(buffer);
  while (*done < count) {
    ssize_t n = ::pread(fd_, out + *done, count - *done, static_cast<off_t>(offset) + *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dos::kGeneralFailure;
    // The host file can be shorter than the shared size says; the caller then gets a short count
    // and success.
    if (n == 0) break;
    *done += static_cast<std::uint32_t>(n);
  }
  return 0;
}

std::uint16_t HostFile::write(std::uint32_t offset, const void* buffer, std::uint32_t count,
                              std::uint32_t* done) {
  *done = 0;
  if (refusal_) return refusal_;
  const std::uint64_t old_size = size_->bytes;
  std::uint64_t end = static_cast<std::uint64_t>(offset) + count;
  if (end > 0xFFFFFFFFull) {  // DOS files stop at 4 GB
    end = 0xFFFFFFFFull;
    // For example, 0x20 bytes at offset 0xFFFFFFF0 become 0x0F.
    count = static_cast<std::uint32_t>(end - offset);
  }
  // Only growth costs budget. With 1000 bytes in the file and 500 free, room is 1500: 400 bytes at
  // 1300 are cut to 200, and at 1600 nothing is written.
  if (state_->budget && end > old_size) {
    std::uint64_t room = old_size + *state_->budget;
    if (end > room) count = offset >= room ? 0 : static_cast<std::uint32_t>(room - offset);
  }
  const auto* in = static_cast<const char*>(buffer);
  while (*done < count) {
    ssize_t n = ::pwrite(fd_, in + *done, count - *done, static_cast<off_t>(offset) + *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
    if (n < 0) return dos::kGeneralFailure;
    *done += static_cast<std::uint32_t>(n);
  }
  // Nothing written leaves the size alone, even at a position past the end.
  const std::uint64_t new_size =
      *done ? std::max<std::uint64_t>(old_size, std::uint64_t{offset} + *done) : old_size;
  size_->bytes = new_size;
  // A gap before the written bytes is charged too, since the size grows over it.
  if (state_->budget && new_size > old_size) {
    std::uint64_t grown = new_size - old_size;
    *state_->budget = grown > *state_->budget ? 0 : *state_->budget - grown;
  }
  return 0;
}

std::uint16_t HostFile::truncate(std::uint32_t new_size) {
  if (refusal_) return refusal_;
  const std::uint64_t old_size = size_->bytes;
  // Growing 1000 bytes to 2000 with 500 free stops at 1500.
  if (state_->budget && new_size > old_size && new_size - old_size > *state_->budget)
    new_size = static_cast<std::uint32_t>(old_size + *state_->budget);
  if (::ftruncate(fd_, static_cast<off_t>(new_size)) != 0)
    return errno == EFBIG || errno == ENOSPC ? 0 : dos::kGeneralFailure;
  size_->bytes = new_size;
  if (state_->budget) {
    if (new_size > old_size)
      *state_->budget -= new_size - old_size;
    else
      *state_->budget += old_size - new_size;
  }
  return 0;
}

void dos_time_stamp(std::time_t t, std::uint16_t* time, std::uint16_t* date) {
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    *time = 0;
    *date = (1 << 5) | 1;
    return;
  }
  // The year has seven bits, counted from 1980, so 2107 is the last. 10 March 1995 packs as 15, 3
  // and 10: 0x1E6A.
  int year = tm.tm_year - 80;
  if (year > 127) year = 127;
  *date = static_cast<std::uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace pc
