// SPDX-License-Identifier: GPL-2.0-or-later
// A character device a test may point an output at without risk to the machine's own.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace qtest {

// A node with /dev/null's numbers made inside dir where the host allows it (root), else empty
// (/dev itself is refused as the system's folder before its devices are looked at).
inline std::string device_node(const TempDir& dir) {
  std::string made = dir.file("device");
  if (::mknod(made.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) return made;
  return {};
}

}  // namespace qtest
