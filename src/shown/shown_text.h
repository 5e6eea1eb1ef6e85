// SPDX-License-Identifier: GPL-2.0-or-later
// Host bytes made safe to show on a terminal: the one escaping of names and texts from
// outside that every message of every program goes through.
#pragma once

#include <string>
#include <string_view>

namespace shown_text {

// The bytes with each control byte (and DEL), each C1 control and each byte that is not part
// of well-formed UTF-8 as \xNN; printable ASCII and UTF-8 characters stay as they are. A name
// so shown cannot move the cursor, change colours or forge a second line.
std::string shown(std::string_view bytes);

}  // namespace shown_text
