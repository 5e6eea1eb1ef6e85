// SPDX-License-Identifier: GPL-2.0-or-later
// A disk image that cannot be read or written: one line saying what is wrong and where.
#pragma once

#include <stdexcept>
#include <string>

namespace fat {

struct FormatError : std::runtime_error {
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fat
