// SPDX-License-Identifier: GPL-2.0-or-later
// Reading JSON text strictly: one value after another, as verify --json writes them a line each.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qdiskset {

struct JsonMember;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  int line = 0;
  bool boolean = false;
  // A number's text, or a string's as written between its quotes (checked, escapes not yet
  // read: most strings of a manifest are never looked at). Views into the text read.
  std::string_view raw;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // each name once

  // The member named key, or nullptr (also when this is no object).
  const JsonValue* find(std::string_view key) const;
};

struct JsonMember {
  std::string_view name;  // as UTF-8: a view of the text, or of a name the reader keeps
  JsonValue value;
};

// Reads the values of a text one by one. Strict: no comments, no trailing commas, valid UTF-8,
// no lone surrogates, at most kMaxDepth arrays and objects inside one another. Errors are
// thrown as ToolError "WHERE:LINE: what".
class JsonReader {
 public:
  static constexpr int kMaxDepth = 64;
  JsonReader(std::string_view text, std::string where);
  // The next value; false at the end of the text (only white space left). The views it holds
  // last as long as the text and the reader.
  bool next(JsonValue* value);
  [[noreturn]] void fail(int line, const std::string& what) const;

 private:
  void parse_value(JsonValue* v, int depth);
  void parse_string(JsonValue* v);
  void parse_number(JsonValue* v);
  void parse_literal(JsonValue* v);
  unsigned hex4();
  void escape();
  void check_names(const JsonValue& object) const;
  void skip_space();
  [[noreturn]] void fail_here(const std::string& what) const { fail(line_, what); }

  std::string_view text_;
  std::string where_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::deque<std::string> escaped_names_;  // member names that had escapes, read
};

// A string's text as UTF-8 (for keys and texts).
std::string json_utf8(const JsonValue& v);
// A string written by json_bytes: each code point is one byte. False when one is above FFh.
bool json_byte_string(const JsonValue& v, std::string* bytes);
// A string written by json_string from host bytes: escaped code points up to FFh are the bytes
// themselves, every other character its UTF-8.
std::string json_host_bytes(const JsonValue& v);

}  // namespace qdiskset
