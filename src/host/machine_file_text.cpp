// SPDX-License-Identifier: GPL-2.0-or-later
// Writing and reading the lines of a machine file.
#include "host/machine_file_text.h"
#include "messages/messages.h"

#include <cstdio>

namespace host {
namespace {

// The first line of every file we write. A file without it was written before values were
// escaped, when a backslash inside quotes stood for itself.
constexpr std::string_view kFormatLine =
    "# quorvex-setup machine file 2: values in \"...\" with \\\\, \\\" and \\xNN";
// This must stay a prefix of kFormatLine, or files written here would be read back with their
// escapes left undecoded. The wording after it may change freely.
constexpr std::string_view kFormatMark = "# quorvex-setup machine file 2";

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One quoted value at the start of rest, which is left after it.
bool quoted_value(std::string_view& rest, bool escaped, std::string* value, std::string* why) {
  // The caller has checked that rest starts with a quote, so front() is valid here.
  const char quote = rest.front();
  rest.remove_prefix(1);
  value->clear();
  while (!rest.empty() && rest.front() != quote) {
    char c = rest.front();
    rest.remove_prefix(1);
    // Without escapes a backslash is ordinary text, so "C:\new" keeps all six characters and a
    // value cannot contain the quote that encloses it.
    if (c != '\\' || quote == '\'' || !escaped) {
      *value += c;
      continue;
    }
    // A backslash at the very end of the line leaves rest empty, which is reported below as a
    // missing closing quote.
    if (rest.empty()) break;
    char e = rest.front();
    rest.remove_prefix(1);
    if (e == '\\' || e == '"') {
      *value += e;
    } else if (e == 'x' && rest.size() >= 2 && hex_digit(rest[0]) >= 0 && hex_digit(rest[1]) >= 0) {
      // Exactly two digits are taken: \x4A gives 4 * 16 + 10 = 74, the letter J, and a third digit
      // would be plain text.
      int byte = hex_digit(rest[0]) * 16 + hex_digit(rest[1]);
      rest.remove_prefix(2);
      if (byte == 0) {
        *why = msg::tr("\\x00: a value cannot hold a zero byte");
        return false;
      }
      *value += static_cast<char>(byte);
    } else {
      *why = msg::trf("unknown escape \\%s (a backslash is written \\\\)", {std::string(1, e)});
      return false;
    }
  }
  if (rest.empty()) {
    *why = msg::trf("the value has no closing %s", {std::string(1, quote)});
    return false;
  }
  rest.remove_prefix(1);
  return true;
}

// The values after name=: one bare value, or quoted ones up to the end or a comment.
bool line_values(std::string_view rest, bool escaped, std::vector<std::string>* values,
                 std::string* why) {
  rest = trimmed(rest);
  if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) {
    // An empty rest counts too: name= gives one empty value, not none.
    values->emplace_back(rest);  // everything, a ; or # in it included
    return true;
  }
  // Blanks between quoted values are optional: "a" "b" and "a""b" both give two values.
  while (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
    std::string value;
    if (!quoted_value(rest, escaped, &value, why)) return false;
    values->push_back(std::move(value));
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  }
  if (!rest.empty() && rest.front() != ';' && rest.front() != '#') {
    *why = msg::tr("text after the quoted value (quote the whole value)");
    return false;
  }
  return true;
}

}  // namespace

std::string machine_file_text(const std::vector<MachineFileEntry>& entries) {
  std::string text = std::string(kFormatLine) + "\n";
  for (const auto& e : entries) {
    text += e.name + "=\"";
    for (char c : e.value) {
      // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
      // bytes below; as unsigned they are written unchanged.
      auto byte = static_cast<unsigned char>(c);
      if (c == '\\' || c == '"') {
        text += '\\';
        text += c;
      } else if (byte < 0x20 || byte == 0x7F) {
        char hex[8];
        // A newline becomes the four characters \x0A, which keeps the entry on one line.
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        text += hex;
      } else {
        text += c;
      }
    }
    text += "\"\n";
  }
  return text;
}

bool parse_machine_file(std::string_view text, std::vector<MachineFileEntry>* entries,
                        std::string* error) {
  entries->clear();
  bool escaped = false;
  // A first pass settles the escape rule for the whole text, so the format line also counts for
  // lines that stand above it.
  for (std::size_t at = 0; at < text.size() && !escaped;) {
    std::size_t nl = text.find('\n', at);
    // On a last line without a newline, nl is npos and the oversized length is cut to what
    // remains.
    escaped = trimmed(text.substr(at, nl - at)).substr(0, kFormatMark.size()) == kFormatMark;
    at = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  int number = 0;
  while (!text.empty()) {
    ++number;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Lines ending in CR LF are accepted; otherwise the CR would become part of a bare value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    std::string why;
    std::size_t eq = line.find('=');
    std::string_view name = trimmed(line.substr(0, eq));
    std::vector<std::string> values;
    // The bracket is tested before the =, since a line such as [a=b] has both and would otherwise
    // pass as an option.
    if (line.find('\0') != std::string_view::npos)
      why = msg::tr("a zero byte: not a text file");
    else if (line.front() == '[')
      why = msg::tr("sections are not used: each line is name=value");
    else if (eq == std::string_view::npos)
      why = msg::tr("no = in the line (name=value)");
    else if (name.empty())
      why = msg::tr("no option's name before the =");
    else
      line_values(line.substr(eq + 1), escaped, &values, &why);
    // The result of line_values is not looked at, so each of its failures has to fill why. Entries
    // from earlier lines stay in *entries after an error.
    if (!why.empty()) {
      *error = msg::trf("line %s: %s", {std::to_string(number), why});
      return false;
    }
    // A list becomes several entries of the same name, in the order written.
    for (auto& v : values) entries->push_back({std::string(name), std::move(v)});
  }
  return true;
}

}  // namespace host
