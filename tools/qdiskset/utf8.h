// SPDX-License-Identifier: GPL-2.0-or-later
// UTF-8 sequences: telling valid ones, reading and writing code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qdiskset {

// Length of the valid UTF-8 sequence at text[at] (1 for a byte below 80h), or 0: no overlong
// forms, surrogates or code points above 10FFFF.
std::size_t utf8_length(std::string_view text, std::size_t at);
// The code point of one valid sequence.
char32_t utf8_code_point(std::string_view sequence);
// Appends the UTF-8 of a code point up to 10FFFF.
void append_utf8(std::string* out, char32_t c);

}  // namespace qdiskset
