// SPDX-License-Identifier: GPL-2.0-or-later
// A set folder's disk names: any bytes give a number from 0 to 99, the same in either case,
// and a number given is the one "disk" and that number name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fat/set_disk_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  int n = fat::set_disk_number(name);
  if (n < 0 || n > 99) __builtin_trap();
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (fat::set_disk_number(upper) != n) __builtin_trap();
  if (n > 0 && fat::set_disk_number("disk" + std::to_string(n)) != n) __builtin_trap();
  return 0;
}
