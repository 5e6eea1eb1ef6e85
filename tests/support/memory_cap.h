// SPDX-License-Identifier: GPL-2.0-or-later
// A shell command run with at most 256 MB of memory to grow into.
#pragma once

#include <string>

namespace qtest {

// `ulimit -v`, or, where AddressSanitizer reserves terabytes of address space for itself,
// its own limit on any one allocation: either way a program that reads an input whole, or a
// pipe without end, fails instead of succeeding.
inline std::string under_memory_cap(const std::string& command) {
#if defined(__SANITIZE_ADDRESS__)
  return "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=256\"; " +
         command;
#else
  return "ulimit -v 262144; " + command;
#endif
}

}  // namespace qtest
