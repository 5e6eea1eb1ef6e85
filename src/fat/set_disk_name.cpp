// SPDX-License-Identifier: GPL-2.0-or-later
// A set folder's disk names.
#include "fat/set_disk_name.h"

namespace fat {

// Strips "disk", one separator and one leading zero from the stem in turn, then takes what is left
// as one or two digits, so "Disk 01" shrinks to "1" and gives 1.
int set_disk_number(std::string_view stem) {
  constexpr std::string_view kDisk = "disk";
  if (stem.size() <= kDisk.size()) return 0;
  for (std::size_t i = 0; i < kDisk.size(); ++i)
    if ((stem[i] | 0x20) != kDisk[i]) return 0;
  stem.remove_prefix(kDisk.size());
  if (stem.front() == ' ' || stem.front() == '_' || stem.front() == '-') stem.remove_prefix(1);
  // Only a two-byte rest loses its zero: "00" becomes "0" and "001" stays whole, so both fail the
  // next test.
  if (stem.size() == 2 && stem.front() == '0') stem.remove_prefix(1);
  if (stem.empty() || stem.size() > 2 || stem.front() == '0') return 0;
  int n = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace fat
