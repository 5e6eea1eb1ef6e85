// SPDX-License-Identifier: GPL-2.0-or-later
// Logiqx XML DAT files, written as ROM managers read them.
#include "dat_writer.h"

#include "dat_reader.h"

namespace qdiskset {
namespace {

// Builds a DAT as one string: dat_text() writes the header, then two games per set through game(),
// which calls rom() for each file outside an image. Free text passes through xml_escaped(), while
// sizes and hex digests need no escaping. The names of the second games come from
// installed_game_name(), the function read_dat() uses to join them again.
void rom(std::string* out, const FileRecord& f) {
  *out += "\t\t<rom name=\"" + xml_escaped(f.name) + "\" size=\"" + std::to_string(f.size) + "\"";
  if (f.digests)
    *out += " crc=\"" + f.digests->crc32 + "\" md5=\"" + f.digests->md5 + "\" sha1=\"" +
            f.digests->sha1 + "\"";
  else
    *out += " status=\"nodump\"";
  *out += "/>\n";
}

void game(std::string* out, const std::string& name, const std::string& description,
          const std::vector<FileRecord>& files) {
  *out += "\t<game name=\"" + xml_escaped(name) + "\">\n";
  *out += "\t\t<description>" + xml_escaped(description) + "</description>\n";
  // Files inside images are skipped here, so callers can pass a record's full list.
  for (const FileRecord& f : files)
    if (!f.in_image) rom(out, f);
  *out += "\t</game>\n";
}

}  // namespace

DatHeader dat_header(const std::string& name, const std::string& description, std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  // The formats need 15 and 10 characters plus the NUL for a four-digit year.
  char version[32], date[16];
  std::strftime(version, sizeof version, "%Y%m%d-%H%M%S", &tm);
  std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
  // An empty description falls back to the name. The author is left blank for the caller to fill
  // in.
  return {name, description.empty() ? name : description, version, date, ""};
}

// One pass over the input, so the ampersands of references already written are not escaped again.
std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      // Kept as they are even in attribute values, where a reader turns them into spaces.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string dat_text(const DatHeader& h, const std::vector<SetRecord>& sets) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n\t<header>\n";
  // The pairs hold references to the strings of h, not copies. Blank fields are written too, as
  // empty elements.
  for (const auto& [tag, value] : {std::pair<const char*, const std::string&>{"name", h.name},
                                   {"description", h.description},
                                   {"version", h.version},
                                   {"date", h.date},
                                   {"author", h.author}})
    out += std::string("\t\t<") + tag + ">" + xml_escaped(value) + "</" + tag + ">\n";
  out += "\t</header>\n";
  for (const SetRecord& s : sets) {
    game(&out, s.name, s.name, s.files);
    // Written even when nothing is installed. Read back, the empty game means that no installed
    // files are expected, whereas a missing one would mean that they were not recorded.
    game(&out, installed_game_name(s.name), s.name + ": the files its installer writes",
         s.installed);
  }
  return out + "</datafile>\n";
}

}  // namespace qdiskset
