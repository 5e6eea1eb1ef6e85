// SPDX-License-Identifier: GPL-2.0-or-later
// Reading back what verify --json wrote: one JSON object for each set, a line each.
#pragma once

#include <string_view>

#include "set_record.h"

namespace qdiskset {

// Adds the sets of the manifest text to records (records->path names it in errors). Throws
// ToolError "PATH:LINE: what" for anything that is not what verify --json writes, a set named
// twice among them.
void read_manifest(std::string_view text, Records* records);

}  // namespace qdiskset
