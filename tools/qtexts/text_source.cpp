// SPDX-License-Identifier: GPL-2.0-or-later
// Parser of <name>.texts files: "text NAME "..."" and "table NAME WIDTH "row" ..." declarations.
#include "text_source.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

namespace qtexts {
namespace {

// Reads a declarations file line by line into TextEntry records whose strings are Big5.
// read_text_source splits each line with tokenize, works out which entry it belongs to, and passes
// the quoted strings through convert_token, which uses utf8_to_big5 for everything but raw bytes.
// Mistakes in a line go through fail, which throws with the path and line number and so ends the
// reading at the first one.
[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

// Gives -1 for anything but a hex digit, which the \x check relies on.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits the rest of a line into words and quoted strings. Quoted strings keep escapes
// decoded; \xHH inserts a raw byte that is passed through without conversion (marked).
struct Token {
  bool quoted = false;
  std::string text;  // for quoted: UTF-8 text with raw bytes as segments
  // A quoted token carries its content here, in source order; tokenize puts only bare words in
  // text.
  std::vector<std::pair<std::string, bool>> segments;  // (bytes, raw)
};

std::vector<Token> tokenize(const std::string& s, const std::string& path, int line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r') {
      ++i;
      continue;
    }
    // Only a # where a token would start opens a comment; inside quotes or within a word it is an
    // ordinary character.
    if (s[i] == '#') break;
    Token t;
    if (s[i] == '"') {
      t.quoted = true;
      ++i;
      std::string seg;
      bool closed = false;
      while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c == '\\') {
          if (i + 1 >= s.size()) fail(path, line, "backslash at end of line");
          char e = s[i + 1];
          if (e == '\\' || e == '"') {
            seg += e;
            i += 2;
          } else if (e == 'x') {
            // i is at the backslash, so the second digit is at i + 3, and that index must exist
            // before either digit is read.
            if (i + 3 >= s.size() || hex_value(s[i + 2]) < 0 || hex_value(s[i + 3]) < 0)
              fail(path, line, "\\x needs two hex digits");
            // The text so far is closed off first to keep the order: ab\x41c gives "ab" to
            // convert, the raw byte 41, then "c" to convert.
            if (!seg.empty()) t.segments.emplace_back(seg, false);
            seg.clear();
            char raw = static_cast<char>(hex_value(s[i + 2]) * 16 + hex_value(s[i + 3]));
            t.segments.emplace_back(std::string(1, raw), true);
            i += 4;
          } else {
            fail(path, line, std::string("unknown escape \\") + e);
          }
          continue;
        }
        seg += c;
        ++i;
      }
      if (!closed) fail(path, line, "unterminated string");
      if (!seg.empty()) t.segments.emplace_back(seg, false);
    } else {
      // A quote also ends a word, so NAME"abc" gives two tokens. The first character cannot be one
      // of the stops, so at least one is taken and the outer loop moves on.
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '"' && s[i] != '\r') {
        t.text += s[i++];
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Accepts ASCII letters, digits and underscores, with no digit first; an empty name fails.
bool valid_name(const std::string& n) {
  if (n.empty() || (n[0] >= '0' && n[0] <= '9')) return false;
  for (char c : n) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Joins the segments in order, raw ones untouched. A conversion error is thrown again through fail
// because utf8_to_big5 knows neither path nor line.
std::string convert_token(const Token& t, const std::string& path, int line) {
  std::string out;
  for (const auto& [bytes, raw] : t.segments) {
    if (raw) {
      out += bytes;
      continue;
    }
    try {
      out += utf8_to_big5(bytes);
    } catch (const std::exception& e) {
      fail(path, line, e.what());
    }
  }
  return out;
}

}  // namespace

std::string utf8_to_big5(const std::string& utf8) {
  iconv_t cd = iconv_open("BIG5", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no BIG5");
  // Big5 takes one byte for ASCII and two for characters that need at least two in UTF-8, so this
  // buffer cannot run out.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* o = out.data();
  size_t out_left = out.size();
  size_t r = iconv(cd, &in, &in_left, &o, &out_left);
  // Saved before iconv_close, which may change errno.
  int err = errno;
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) {
    // iconv stops at the input it cannot convert, so in_left gives the place; up to 8 bytes from
    // there go into the message.
    std::string where = utf8.substr(utf8.size() - in_left, 8);
    throw std::runtime_error(err == EILSEQ ? "no Big5 form for \"" + where + "\""
                                           : "incomplete UTF-8 at \"" + where + "\"");
  }
  // out_left is the room not used, so this cuts the string to the bytes written.
  out.resize(out.size() - out_left);
  return out;
}

std::vector<TextEntry> read_text_source(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::vector<TextEntry> entries;
  std::string line_text;
  int line = 0;
  // Points into entries, where push_back may move everything. It stays valid because each
  // unindented line clears it before adding an entry and sets it again from entries.back().
  TextEntry* open_table = nullptr;
  while (std::getline(in, line_text)) {
    ++line;
    auto tokens = tokenize(line_text, path, line);
    // Blank and comment lines are skipped before the table state is touched, so they may stand
    // between a table's rows.
    if (tokens.empty()) continue;
    // Tested on the line itself, since the tokens no longer show the indentation. An indented line
    // holds only rows, so its strings start at token 0.
    bool continuation = !line_text.empty() && (line_text[0] == ' ' || line_text[0] == '\t');
    size_t first_string = 0;
    TextEntry* target = nullptr;
    if (continuation) {
      if (!open_table) fail(path, line, "indented line outside a table");
      target = open_table;
    } else {
      open_table = nullptr;
      const Token& kind = tokens[0];
      if (kind.quoted || (kind.text != "text" && kind.text != "table"))
        fail(path, line, "expected 'text NAME \"...\"' or 'table NAME WIDTH \"...\" ...'");
      if (tokens.size() < 2 || tokens[1].quoted || !valid_name(tokens[1].text))
        fail(path, line, "missing or invalid name");
      for (const auto& e : entries)
        if (e.name == tokens[1].text) fail(path, line, "duplicate name " + tokens[1].text);
      TextEntry e;
      e.name = tokens[1].text;
      if (kind.text == "table") {
        if (tokens.size() < 3 || tokens[2].quoted) fail(path, line, "table needs a row width");
        try {
          e.row_width = std::stoi(tokens[2].text);
        } catch (...) {
          fail(path, line, "row width is not a number");
        }
        // A row must stay shorter than the width, so 2 is the least that can hold a byte. The
        // bound also keeps tables clear of 0, which the checks below take to mean a text.
        if (e.row_width < 2 || e.row_width > 256) fail(path, line, "row width out of range");
        first_string = 3;
      } else {
        first_string = 2;
      }
      entries.push_back(std::move(e));
      target = &entries.back();
      if (target->row_width > 0) open_table = target;
    }
    for (size_t i = first_string; i < tokens.size(); ++i) {
      if (!tokens[i].quoted) fail(path, line, "expected a quoted string, got " + tokens[i].text);
      std::string big5 = convert_token(tokens[i], path, line);
      // The row must leave at least one byte of its width free: width 9 takes up to 8 bytes, or
      // four two-byte characters.
      if (target->row_width > 0 && static_cast<int>(big5.size()) >= target->row_width)
        fail(path, line,
             "row of " + std::to_string(big5.size()) + " bytes does not fit width " +
                 std::to_string(target->row_width));
      // Checked after conversion, so a zero byte written as \x00 is caught too.
      if (big5.find('\0') != std::string::npos) fail(path, line, "a text cannot hold a zero byte");
      target->big5.push_back(std::move(big5));
    }
    // A text is complete on its own line, since open_table is set only for tables. An empty string
    // "" still counts as its one string.
    if (target->row_width == 0 && target->big5.size() != 1)
      fail(path, line, "text needs exactly one string");
  }
  // A table's first line may have no rows because indented lines can add them, so this can be
  // checked only once the whole file is read.
  for (const auto& e : entries)
    if (e.big5.empty()) throw std::runtime_error(path + ": table " + e.name + " has no rows");
  return entries;
}

}  // namespace qtexts
