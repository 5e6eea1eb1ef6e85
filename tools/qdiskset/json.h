// SPDX-License-Identifier: GPL-2.0-or-later
// Writing JSON text by hand: strings escaped, everything else as given.
#pragma once

#include <string>
#include <string_view>

namespace qdiskset {

// A JSON string literal of text or a host path. Valid UTF-8 is kept; a byte that is not
// part of a valid UTF-8 sequence (a path in another encoding) becomes \u00XX, the code point
// of the same number.
std::string json_string(std::string_view text);
// A JSON string literal of a DOS name's bytes: every byte 80h-FFh becomes \u00XX, even where
// bytes happen to form UTF-8 (C2 A1 is a Big5 character too), so each code point of the
// string is one byte of the name and no two names give the same string.
std::string json_bytes(std::string_view bytes);

}  // namespace qdiskset
