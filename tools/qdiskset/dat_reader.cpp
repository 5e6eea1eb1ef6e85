// SPDX-License-Identifier: GPL-2.0-or-later
// Logiqx XML DAT files read as records of sets.
#include "dat_reader.h"

#include "tool_error.h"
#include "xml_reader.h"

namespace qdiskset {
namespace {

constexpr std::string_view kInstalledSuffix = " (installed)";

[[noreturn]] void fail(const Records& r, const XmlElement& e, const std::string& what) {
  throw ToolError(r.path + ":" + std::to_string(e.line) + ": " + what);
}

// A digest attribute: hex digits of its length, in either case; empty when absent.
std::string digest(const Records& r, const XmlElement& rom, const char* key, std::size_t digits) {
  const std::string* v = rom.attribute(key);
  if (!v) return {};
  std::string hex = *v;
  bool ok = hex.size() == digits;
  for (char& c : hex) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  }
  if (!ok)
    fail(r, rom,
         std::string("the rom's ") + key + " \"" + *v + "\" is not " + std::to_string(digits) +
             " hex digits");
  return hex;
}

FileRecord rom_of(const Records& r, const XmlElement& rom) {
  const std::string* name = rom.attribute("name");
  const std::string* size = rom.attribute("size");
  if (!name || name->empty()) fail(r, rom, "a rom without a name");
  if (!size || size->empty()) fail(r, rom, "the rom " + *name + " has no size");
  FileRecord f;
  f.name = *name;
  for (char c : *size) {
    if (c < '0' || c > '9' || f.size > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10)
      fail(r, rom, "the rom " + *name + " has the size \"" + *size + "\", not a number of bytes");
    f.size = f.size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  Digests d{digest(r, rom, "crc", 8), digest(r, rom, "md5", 32), digest(r, rom, "sha1", 40)};
  const std::string* status = rom.attribute("status");
  bool nodump = status && *status == "nodump";
  if (nodump && !(d.crc32.empty() && d.md5.empty() && d.sha1.empty()))
    fail(r, rom, "the rom " + *name + " is a nodump with digests");
  // Without any digest, only its size is known: a nodump is a file that could not be read.
  if (!nodump) f.digests = d;
  return f;
}

}  // namespace

std::string installed_game_name(const std::string& set_name) {
  return set_name + std::string(kInstalledSuffix);
}

void read_dat(std::string_view text, Records* records) {
  XmlElement root = read_xml(text, records->path);
  if (root.name != "datafile")
    fail(*records, root, "the root element is <" + root.name + ">, not a DAT's <datafile>");
  struct Game {
    const XmlElement* element;
    std::vector<FileRecord> roms;
  };
  std::map<std::string, Game> games;
  for (const XmlElement& e : root.children) {
    if (e.name != "game" && e.name != "machine") continue;
    const std::string* name = e.attribute("name");
    if (!name || name->empty()) fail(*records, e, "a <" + e.name + "> without a name");
    Game g{&e, {}};
    for (const XmlElement& rom : e.children)
      if (rom.name == "rom") g.roms.push_back(rom_of(*records, rom));
    auto [it, fresh] = games.emplace(*name, std::move(g));
    if (!fresh)
      fail(*records, e,
           "a second game named " + *name + " (the first is at line " +
               std::to_string(it->second.element->line) + ")");
  }
  for (auto& [name, game] : games) {
    bool installed = name.size() > kInstalledSuffix.size() &&
                     name.compare(name.size() - kInstalledSuffix.size(), std::string::npos,
                                  kInstalledSuffix) == 0 &&
                     games.count(name.substr(0, name.size() - kInstalledSuffix.size()));
    if (installed) continue;
    SetRecord s;
    s.name = name;
    s.line = game.element->line;
    s.files = std::move(game.roms);
    auto files = games.find(installed_game_name(name));
    s.has_installed = files != games.end();
    if (s.has_installed) s.installed = std::move(files->second.roms);
    records->sets.emplace(name, std::move(s));
  }
}

}  // namespace qdiskset
