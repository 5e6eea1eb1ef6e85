// SPDX-License-Identifier: GPL-2.0-or-later
// Logiqx XML DAT files read as records of sets.
#include "dat_reader.h"

#include "messages/messages.h"
#include "tool_error.h"
#include "xml_reader.h"

namespace qdiskset {
namespace {

// Reading and writing share this suffix through installed_game_name, so a DAT written by the dat
// command pairs up again when it is read.
constexpr std::string_view kInstalledSuffix = " (installed)";

struct Game {
  int line = 0;
  std::vector<FileRecord> roms;
};

// Gathers the games while read_xml walks the text. start and end track the open game in current_,
// which may point into games because a std::map never moves its elements when others are added.
class DatHandler : public XmlHandler {
 public:
  explicit DatHandler(const Records& records) : records_(records) {}

  std::map<std::string, Game> games;

  void start(std::string_view name, const std::vector<XmlAttribute>& attributes, int depth,
             int line) override {
    if (depth == 1) {
      if (name != "datafile")
        fail(line, msg::trf("the root element is <%s>, not a DAT's <datafile>", {name}));
      return;
    }
    // game and machine share one map, so a machine named like an earlier game is a duplicate too.
    if (depth == 2 && (name == "game" || name == "machine")) {
      const std::string_view* game = xml_attribute(attributes, "name");
      if (!game || game->empty()) fail(line, msg::trf("a <%s> without a name", {name}));
      auto [it, fresh] = games.emplace(std::string(*game), Game{line, {}});
      if (!fresh)
        fail(line, msg::trf("a second game named %s (the first is at line %s)",
                            {*game, std::to_string(it->second.line)}));
      current_ = &it->second;
      return;
    }
    if (depth == 3 && current_ && name == "rom") current_->roms.push_back(rom(attributes, line));
  }

  void end(std::string_view, int depth) override {
    // Without this reset, a rom inside a later element that is no game would be added to the game
    // before it.
    if (depth == 2) current_ = nullptr;
  }

 private:
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw ToolError(records_.path + ":" + std::to_string(line) + ": " + what);
  }

  // A digest attribute: hex digits of its length, in either case; empty when absent.
  std::string digest(const std::vector<XmlAttribute>& attributes, const char* key,
                     std::size_t digits, int line) const {
    const std::string_view* v = xml_attribute(attributes, key);
    // An absent attribute gives an empty digest, but one present with an empty value fails the
    // length test below.
    if (!v) return {};
    std::string hex(*v);
    bool ok = hex.size() == digits;
    for (char& c : hex) {
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
      ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    }
    if (!ok)
      fail(line,
           msg::trf("the rom's %s \"%s\" is not %s hex digits", {key, *v, std::to_string(digits)}));
    return hex;
  }

  FileRecord rom(const std::vector<XmlAttribute>& attributes, int line) const {
    const std::string_view* name = xml_attribute(attributes, "name");
    const std::string_view* size = xml_attribute(attributes, "size");
    if (!name || name->empty()) fail(line, msg::tr("a rom without a name"));
    FileRecord f;
    f.name = std::string(*name);
    if (!size || size->empty()) fail(line, msg::trf("the rom %s has no size", {f.name}));
    for (char c : *size) {
      // Tests for overflow before multiplying. 18446744073709551615 passes: at its last digit
      // f.size is 1844674407370955161 and the limit is (UINT64_MAX - 5) / 10, the same number.
      // With a last digit of 6 the limit is one lower and the size is refused.
      if (c < '0' || c > '9' || f.size > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10)
        fail(line,
             msg::trf("the rom %s has the size \"%s\", not a number of bytes", {f.name, *size}));
      f.size = f.size * 10 + static_cast<std::uint64_t>(c - '0');
    }
    Digests d{digest(attributes, "crc", 8, line), digest(attributes, "md5", 32, line),
              digest(attributes, "sha1", 40, line)};
    const std::string_view* status = xml_attribute(attributes, "status");
    bool nodump = status && *status == "nodump";
    if (nodump && !(d.crc32.empty() && d.md5.empty() && d.sha1.empty()))
      fail(line, msg::trf("the rom %s is a nodump with digests", {f.name}));
    // Without any digest, only its size is known: a nodump is a file that could not be read.
    if (!nodump) f.digests = std::move(d);
    return f;
  }

  const Records& records_;
  Game* current_ = nullptr;
};

}  // namespace

std::string installed_game_name(const std::string& set_name) {
  return set_name + std::string(kInstalledSuffix);
}

// Parses the whole text before it adds a set, so a DAT with an error leaves records->sets as it
// was.
void read_dat(std::string_view text, Records* records) {
  DatHandler dat(*records);
  read_xml(text, records->path, dat);
  std::map<std::string, Game>& games = dat.games;
  for (auto& [name, game] : games) {
    // The suffix alone is not enough: "X (installed)" counts as X's installed files only when a
    // game X exists, and is otherwise a set of its own. The length test also keeps the subtraction
    // from wrapping on short names.
    bool installed = name.size() > kInstalledSuffix.size() &&
                     name.compare(name.size() - kInstalledSuffix.size(), std::string::npos,
                                  kInstalledSuffix) == 0 &&
                     games.count(name.substr(0, name.size() - kInstalledSuffix.size()));
    if (installed) continue;
    SetRecord s;
    s.name = name;
    s.line = game.line;
    s.files = std::move(game.roms);
    auto files = games.find(installed_game_name(name));
    s.has_installed = files != games.end();
    // Moving the roms out of a game the loop has yet to reach does no harm: "X (installed)" sorts
    // after X, its key stays in the map, and the test above then skips it.
    if (s.has_installed) s.installed = std::move(files->second.roms);
    records->sets.emplace(name, std::move(s));
  }
}

}  // namespace qdiskset
