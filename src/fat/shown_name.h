// SPDX-License-Identifier: GPL-2.0-or-later
// DOS names as text for a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fat {

// A DOS name, or any bytes read as one (a catalogue's extension), as text for a terminal:
// each Big5 character whose conversion comes back as itself as UTF-8, the bytes 20h-7Eh as
// they are, and every other byte as \xNN (both bytes of a Big5 pair that does not convert).
std::string shown(std::string_view dos_bytes);
// The terminal columns it takes: two for a Big5 character, as on the DOS screen.
std::size_t shown_columns(std::string_view dos_bytes);

}  // namespace fat
