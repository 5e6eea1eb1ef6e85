// DOS 8.3 names as the disk set stores them.
#pragma once

#include <string>

namespace qdiskset {

// A byte DOS accepts in a file name: the name characters and every byte above 7Fh.
bool dos_name_char(unsigned char c);
// "BASE.EXT" with 1-8 and 0-3 legal characters (or "BASE" / "BASE." ), upper case or not.
bool valid_dos_name(const std::string& name);
// Host names, file extensions and labels, letter by letter. A DOS name, whose Big5 trail
// bytes may look like letters, goes through pc::upper_dos or pc::lower_dos instead.
std::string ascii_upper(std::string s);
std::string ascii_lower(std::string s);
// Text for a terminal: bytes outside 20h-7Eh as \xNN.
std::string printable(const std::string& bytes);

}  // namespace qdiskset
