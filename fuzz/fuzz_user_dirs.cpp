// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's user-dirs.dirs: any bytes give no folder or an absolute one other than home.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/window/screenshot_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string dir = host::pictures_dir_of(text, "/users/u");
  if (!dir.empty() && (dir[0] != '/' || dir == "/users/u")) __builtin_trap();
  return 0;
}
