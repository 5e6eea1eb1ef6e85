// SPDX-License-Identifier: GPL-2.0-or-later
// The names a DOS search (find first / next) returns, for comparing as a set.
#pragma once

#include <set>
#include <string>

#include "pc/dir.h"

namespace qtest {

inline std::set<std::string> find_names(const char* pattern, int mask) {
  std::set<std::string> names;
  dos::ffblk b;
  for (int r = dos::findfirst(pattern, &b, mask); r == 0; r = dos::findnext(&b))
    names.insert(b.ff_name);
  return names;
}

}  // namespace qtest
