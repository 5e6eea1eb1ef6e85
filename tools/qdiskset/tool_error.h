// SPDX-License-Identifier: GPL-2.0-or-later
// The one kind of failure qdiskset reports: a line saying what is wrong and where.
#pragma once

#include <stdexcept>
#include <string>

namespace qdiskset {

struct ToolError : std::runtime_error {
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qdiskset
