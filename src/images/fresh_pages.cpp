// SPDX-License-Identifier: GPL-2.0-or-later
#include "images/fresh_pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace images {
namespace {

// Rounds inward to whole pages, leaving out partly covered ones: with 4096-byte pages, 10000 bytes
// at address 5000 give 8192 to 12288, one page. A failed madvise is ignored.
void advise(const void* data, std::size_t bytes, int advice) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, advice);
}

}  // namespace

void prefault(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  advise(data, bytes, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

void prefault_read(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_READ
  advise(data, bytes, MADV_POPULATE_READ);
#else
  (void)data;
  (void)bytes;
#endif
}

std::vector<std::uint8_t> fresh_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes;
  // reserve allocates without filling, so the pages can be mapped before resize writes its zeros;
  // resize stays within the capacity and keeps the same buffer.
  bytes.reserve(size);
  prefault(bytes.data(), bytes.capacity());
  bytes.resize(size);
  return bytes;
}

}  // namespace images
