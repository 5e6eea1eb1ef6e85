// SPDX-License-Identifier: GPL-2.0-or-later
// Writing Logiqx XML DAT files: a game for each set, with a rom for each image or each file of
// its folder disks, and a second game with the files it installs.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "set_record.h"

namespace qdiskset {

struct DatHeader {
  std::string name, description, version, date, author;
};
// version "YYYYMMDD-HHMMSS" and date "YYYY-MM-DD" of the time when, in UTC.
DatHeader dat_header(const std::string& name, const std::string& description, std::time_t when);

// Text for XML content and attribute values: & < > " ' and tab, line feed and carriage return
// as references. The text must be UTF-8 without other control characters (host_text and
// shown make it so).
std::string xml_escaped(std::string_view text);

// The whole file. Files inside images are not roms of their own: a DAT names what lies in the
// set's folder. A file that could not be read correctly is a rom with status "nodump".
std::string dat_text(const DatHeader& header, const std::vector<SetRecord>& sets);

}  // namespace qdiskset
