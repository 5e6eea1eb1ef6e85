// DOS 8.3 names as the disk set stores them.
#pragma once

#include <string>

namespace qdiskset {

// A byte DOS accepts in a file name.
bool dos_name_char(unsigned char c);
// "BASE.EXT" with 1-8 and 0-3 legal characters (or "BASE" / "BASE." ), upper case or not.
bool valid_dos_name(const std::string& name);
std::string upper(std::string s);
std::string lower(std::string s);
// Text for a terminal: bytes outside 20h-7Eh as \xNN.
std::string printable(const std::string& bytes);

}  // namespace qdiskset
