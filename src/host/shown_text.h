// SPDX-License-Identifier: GPL-2.0-or-later
// Host bytes made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The bytes with each control byte (and DEL), each C1 control and each byte that is not part
// of well-formed UTF-8 as \xNN; printable ASCII and UTF-8 characters stay as they are.
std::string shown(std::string_view bytes);

}  // namespace host
