// Writing JSON text by hand: strings escaped, everything else as given.
#pragma once

#include <string>
#include <string_view>

namespace qdiskset {

// A JSON string literal. Valid UTF-8 is kept; a byte that is not part of a valid UTF-8
// sequence (a DOS name's bytes 80h-FFh, a host path in another encoding) becomes \u00XX,
// the code point of the same number.
std::string json_string(std::string_view text);

}  // namespace qdiskset
