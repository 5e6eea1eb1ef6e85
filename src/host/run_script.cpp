// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the run script: lines into commands, with a message naming the line of a mistake.
#include "host/run_script.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "messages/messages.h"
#include "pc/keyboard.h"

namespace host {
namespace {

// Turns the text of a run script into a list of commands and stops at the first mistake.
// load_run_script reads a file within a size limit and passes the text to parse_run_script, which
// cuts it into numbered lines for parse_line; there the first word picks the command and small
// helpers check its arguments. The count of keys is kept across lines and passed down as the room
// left, so the limit covers the whole script. Mistakes come back as message text, and no command
// is carried out here.
constexpr std::int64_t kMaxWaitMs = 24ll * 60 * 60 * 1000;  // a day of machine time
constexpr int kMaxRepeat = 10000;
// Keys a whole script may enter: far beyond any installation's needs, and a bound on the
// memory a script from elsewhere can make the run take.
constexpr std::size_t kMaxKeys = 1000000;
constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct NamedKey {
  const char* name;
  std::uint8_t code;
  bool extended;
};

// The size must match the entries: a larger one would leave elements with a null name, which
// key_codes hands to iequal as a string_view. F2 to F10 rely on their codes following kF1 without
// a gap.
constexpr std::array<NamedKey, 25> kNamedKeys = {{
    {"Enter", 13, false},
    {"Esc", 27, false},
    {"Backspace", 8, false},
    {"Tab", 9, false},
    {"Space", 32, false},
    {"Up", pc::scan::kUp, true},
    {"Down", pc::scan::kDown, true},
    {"Left", pc::scan::kLeft, true},
    {"Right", pc::scan::kRight, true},
    {"Home", pc::scan::kHome, true},
    {"End", pc::scan::kEnd, true},
    {"Del", pc::scan::kDel, true},
    {"Ins", pc::scan::kIns, true},
    {"PgUp", pc::scan::kPgUp, true},
    {"PgDn", pc::scan::kPgDn, true},
    {"F1", pc::scan::kF1, true},
    {"F2", pc::scan::kF1 + 1, true},
    {"F3", pc::scan::kF1 + 2, true},
    {"F4", pc::scan::kF1 + 3, true},
    {"F5", pc::scan::kF1 + 4, true},
    {"F6", pc::scan::kF1 + 5, true},
    {"F7", pc::scan::kF1 + 6, true},
    {"F8", pc::scan::kF1 + 7, true},
    {"F9", pc::scan::kF1 + 8, true},
    {"F10", pc::scan::kF1 + 9, true},
}};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A decimal number of at most 12 digits; false for anything else.
bool parse_decimal(std::string_view s, std::int64_t& out) {
  // Twelve digits stay far below the int64 limit, so the loop needs no overflow check. A sign is
  // refused like any other non-digit, and out is left alone on failure.
  if (s.empty() || s.size() > 12) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Drops a comment: a '#' at the start or after a blank.
std::string_view strip_comment(std::string_view s) {
  // A '#' inside a word stays: "a#1.png # first" is cut before the second '#' only.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || is_blank(s[i - 1]))) return s.substr(0, i);
  return s;
}

// The pieces are views into s and last no longer than its text.
std::vector<std::string_view> split_blanks(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool parse_drive(std::string_view token, char& drive) {
  if (token.size() != 2 || token[1] != ':') return false;
  char c = token[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return false;
  drive = c;
  return true;
}

std::string too_many_keys() {
  return msg::trf("a run script may enter at most %s keys in all", {std::to_string(kMaxKeys)});
}

// One line into a command; returns what is wrong, or empty. `skip` is set for blank lines;
// key_room is how many more keys the script may enter.
std::string parse_line(std::string_view line, ScriptCommand& cmd, bool& skip,
                       std::size_t key_room) {
  skip = false;
  std::string_view body = line;
  while (!body.empty() && is_blank(body.front())) body.remove_prefix(1);
  if (body.empty() || body.front() == '#') {
    skip = true;
    return {};
  }
  std::size_t end = 0;
  while (end < body.size() && !is_blank(body[end])) ++end;
  std::string_view word = body.substr(0, end);
  // The rest of the line after the one blank that ends the command word, kept as written.
  std::string_view rest = end < body.size() ? body.substr(end + 1) : std::string_view{};

  // Handled before comments are stripped, because every byte after the one blank is text to enter:
  // "type" followed by two blanks and "a #1" enters " a #1", five keys.
  if (iequal(word, "type")) {
    if (rest.empty()) return msg::tr("type needs the text to type");
    if (rest.size() > key_room) return too_many_keys();
    cmd.kind = ScriptCommand::Kind::kKeys;
    for (char c : rest) {
      if (c == '\0') return msg::tr("type cannot enter a NUL byte");
      cmd.keys.push_back({static_cast<std::uint8_t>(c)});
    }
    return {};
  }

  // For "key #" the '#' counts as a comment and leaves no argument; "key 35" enters that
  // character.
  std::vector<std::string_view> args = split_blanks(strip_comment(rest));
  if (iequal(word, "key")) {
    if (args.empty()) return msg::tr("key needs a key name");
    if (args.size() > 2) return msg::tr("key takes a name and an optional repeat xN");
    std::vector<std::uint8_t> codes = key_codes(args[0]);
    if (codes.empty()) return msg::trf("unknown key '%s'", {args[0]});
    std::int64_t repeat = 1;
    if (args.size() == 2) {
      std::string_view r = args[1];
      // The length is tested first, so r[0] exists and a digit can follow it. "x3" gives 3, while
      // "x", "x0" and "x10001" are refused.
      if (r.size() < 2 || (r[0] != 'x' && r[0] != 'X') || !parse_decimal(r.substr(1), repeat) ||
          repeat < 1 || repeat > kMaxRepeat)
        return msg::trf("the repeat must be x1 to x%s, not '%s'", {std::to_string(kMaxRepeat), r});
    }
    if (static_cast<std::size_t>(repeat) > key_room) return too_many_keys();
    cmd.kind = ScriptCommand::Kind::kKeys;
    // Each element is one whole key, so "key Up x3" adds three elements of two bytes and counts as
    // 3 keys against the limit, not 6.
    cmd.keys.assign(static_cast<std::size_t>(repeat), codes);
    return {};
  }
  if (iequal(word, "wait")) {
    std::int64_t ms = 0;
    // Only the upper bound needs a test, as parse_decimal cannot give a negative number.
    if (args.size() != 1 || !parse_decimal(args[0], ms) || ms > kMaxWaitMs)
      return msg::trf("wait needs milliseconds, 0 to %s", {std::to_string(kMaxWaitMs)});
    cmd.kind = ScriptCommand::Kind::kWait;
    cmd.wait_ms = ms;
    return {};
  }
  if (iequal(word, "snap")) {
    // Works on the rest of the line instead of args, so a file name may hold blanks: "snap my
    // shot.png # end" gives "my shot.png".
    std::string_view path = trim(strip_comment(rest));
    if (path.empty()) return msg::tr("snap needs a file name");
    cmd.kind = ScriptCommand::Kind::kSnap;
    cmd.path = std::string(path);
    return {};
  }
  if (iequal(word, "eject")) {
    if (args.size() != 1 || !parse_drive(args[0], cmd.drive))
      return msg::tr("eject needs a drive, e.g. A:");
    cmd.kind = ScriptCommand::Kind::kEject;
    return {};
  }
  if (iequal(word, "insert")) {
    std::int64_t n = 0;
    if (args.size() != 2 || !parse_drive(args[0], cmd.drive))
      return msg::tr("insert needs a drive and a medium number, e.g. insert A: 2");
    if (!parse_decimal(args[1], n) || n < 1 || n > 255)
      return msg::trf("the medium number must be 1 to 255, not '%s'", {args[1]});
    cmd.kind = ScriptCommand::Kind::kInsert;
    cmd.medium = static_cast<int>(n);
    return {};
  }
  return msg::trf("unknown command '%s'", {word});
}

}  // namespace

// The order of the lookups decides what digits mean: names first, then a single character, then a
// decimal code. So "5" is the character 5 (code 53), "05" is code 5 and "13" is the same as Enter.
// An empty result means the name is unknown.
std::vector<std::uint8_t> key_codes(std::string_view name) {
  for (const auto& k : kNamedKeys) {
    if (!iequal(name, k.name)) continue;
    // An extended key is a pair, a 0 byte and then its code.
    if (k.extended) return {0, k.code};
    return {k.code};
  }
  if (name.size() == 1) {
    auto c = static_cast<unsigned char>(name[0]);
    if (c > 0x20 && c < 0x7F) return {c};
    return {};
  }
  std::int64_t code = 0;
  if (parse_decimal(name, code) && code >= 1 && code <= 255)
    return {static_cast<std::uint8_t>(code)};
  return {};
}

ScriptParse parse_run_script(std::string_view text, const std::string& name) {
  ScriptParse out;
  out.script.name = name;
  int number = 0;
  std::size_t pos = 0, keys = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++number;
    // With CRLF line ends the '\r' would otherwise be entered by type as a byte 13, the code of
    // Enter.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ScriptCommand cmd;
    cmd.line = number;
    bool skip = false;
    // The subtraction cannot wrap: parse_line refuses a line with more keys than the room it is
    // given, so keys stays at kMaxKeys or below.
    std::string err = parse_line(line, cmd, skip, kMaxKeys - keys);
    if (!err.empty()) {
      out.error = name + ":" + std::to_string(number) + ": " + err;
      // The commands read so far are dropped, so a script with an error never comes back half
      // filled.
      out.script.commands.clear();
      return out;
    }
    keys += cmd.keys.size();
    if (!skip) out.script.commands.push_back(std::move(cmd));
  }
  return out;
}

ScriptParse load_run_script(const std::string& path, const std::string& label) {
  const std::string& name = label.empty() ? path : label;
  ScriptParse out;
  std::error_code ec;
  // Tested apart because on some systems a directory opens like a file and only reading it fails.
  // A path that does not exist gives false here and is reported by the open below.
  if (std::filesystem::is_directory(path, ec)) {
    out.error = msg::trf("%s: is a directory, not a run script", {name});
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.error = msg::trf("%s: cannot read the run script: %s", {name, std::strerror(errno)});
    return out;
  }
  std::string text;
  char buf[65536];
  // The last, short read sets the stream's fail state but still delivers bytes, hence the gcount
  // test.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so an endless input is stopped at most one buffer past the limit.
    if (text.size() > kMaxScriptBytes) {
      out.error = msg::trf("%s: the run script is larger than 16 MB", {name});
      return out;
    }
  }
  // Tells a read error from the normal end of the file; without it a script cut short would be
  // parsed as if whole.
  if (in.bad()) {
    out.error = msg::trf("%s: cannot read the run script", {name});
    return out;
  }
  return parse_run_script(text, name);
}

}  // namespace host
