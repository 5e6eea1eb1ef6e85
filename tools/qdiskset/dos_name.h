// DOS 8.3 names as the disk set stores them.
#pragma once

#include <string>

namespace qdiskset {

// Host names, file extensions and labels, letter by letter. A DOS name, whose Big5 trail
// bytes may look like letters, goes through pc::upper_dos or pc::lower_dos instead.
std::string ascii_upper(std::string s);
std::string ascii_lower(std::string s);
// Text for a terminal: bytes outside 20h-7Eh as \xNN.
std::string printable(const std::string& bytes);

}  // namespace qdiskset
