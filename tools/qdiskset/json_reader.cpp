// SPDX-License-Identifier: GPL-2.0-or-later
// A strict JSON reader, small enough to read whole and fuzz.
#include "json_reader.h"

#include <algorithm>

#include "messages/messages.h"
#include "tool_error.h"
#include "utf8.h"

namespace qdiskset {
namespace {

// Parses JSON in one forward pass over a text it does not copy: next() skips white space, and
// parse_value() chooses a parser by the first character and calls itself for array items and
// member values. Strings are checked on the way but kept raw, as views with their escapes;
// json_utf8, json_byte_string and json_host_bytes decode them later and lean on that check. The
// position at_ and the line count line_ are shared by the parsing methods, and the first error
// ends the reading with a ToolError.
int hex_digit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}

// The character of a one-letter escape, or 0.
char simple_escape(char e) {
  switch (e) {
    case '"':
    case '\\':
    case '/':
      return e;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

// Relies on hex4() having checked these four digits while parsing, so hex_digit() does not give -1
// here.
unsigned hex4_at(std::string_view raw, std::size_t at) {
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i)
    value = value * 16 + static_cast<unsigned>(hex_digit(raw[i]));
  return value;
}

// Calls each(code point, written as a \u escape) for the characters of a checked string.
template <typename Each>
void decode(std::string_view raw, Each each) {
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '\\') {
      std::size_t n = utf8_length(raw, i);
      each(utf8_code_point(raw.substr(i, n)), false);
      i += n;
      continue;
    }
    char e = raw[i + 1];
    if (e != 'u') {
      each(static_cast<char32_t>(simple_escape(e)), false);
      i += 2;
      continue;
    }
    unsigned u = hex4_at(raw, i + 2);
    i += 6;
    if (u >= 0xD800 && u <= 0xDBFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (hex4_at(raw, i + 2) - 0xDC00);
      i += 6;
    }
    each(static_cast<char32_t>(u), true);
  }
}

}  // namespace

const JsonValue* JsonValue::find(std::string_view key) const {
  for (const JsonMember& m : members)
    if (m.name == key) return &m.value;
  return nullptr;
}

JsonReader::JsonReader(std::string_view text, std::string where)
    : text_(text), where_(std::move(where)) {}

void JsonReader::fail(int line, const std::string& what) const {
  throw ToolError(where_ + ":" + std::to_string(line) + ": " + what);
}

void JsonReader::skip_space() {
  while (at_ < text_.size()) {
    char c = text_[at_];
    if (c == '\n') {
      // Lines need counting only here, because a raw line break inside a string is refused as a
      // control character.
      ++line_;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      return;
    }
    ++at_;
  }
}

bool JsonReader::next(JsonValue* value) {
  skip_space();
  if (at_ == text_.size()) return false;
  *value = JsonValue{};
  parse_value(value, 0);
  return true;
}

void JsonReader::parse_value(JsonValue* v, int depth) {
  skip_space();
  if (at_ == text_.size()) fail_here(msg::tr("the text ends where a value should be"));
  v->line = line_;
  char c = text_[at_];
  if (c == '"') return parse_string(v);
  if (c == '-' || (c >= '0' && c <= '9')) return parse_number(v);
  if (c != '[' && c != '{') return parse_literal(v);
  // The outermost value has depth 0, so 64 nested arrays or objects pass (depths 0 to 63) and the
  // 65th fails. This bounds the recursion, and with it the stack a hostile or broken text can use.
  if (depth >= kMaxDepth)
    fail_here(msg::trf("arrays and objects nest deeper than %s", {std::to_string(kMaxDepth)}));
  bool object = c == '{';
  char close = object ? '}' : ']';
  v->kind = object ? JsonValue::Kind::kObject : JsonValue::Kind::kArray;
  if (object) v->members.reserve(8);  // what verify writes of one file, in one allocation
  ++at_;
  skip_space();
  // An empty array or object ends here and nowhere else. After a comma the loop insists on another
  // member or value, which is how [1,] is refused.
  if (at_ < text_.size() && text_[at_] == close) {
    ++at_;
    return;
  }
  for (;;) {
    if (object) {
      skip_space();
      if (at_ == text_.size() || text_[at_] != '"')
        fail_here(msg::tr("a member's name should be here"));
      JsonValue key;
      parse_string(&key);
      std::string_view name = key.raw;
      if (name.find('\\') != std::string_view::npos)
        name = escaped_names_.emplace_back(json_utf8(key));
      skip_space();
      if (at_ == text_.size() || text_[at_] != ':')
        fail_here(msg::trf("a ':' should follow \"%s\"", {name}));
      ++at_;
      v->members.push_back({name, JsonValue{}});
      // The nested call fills the child's own vectors and never v's, so the pointer to the last
      // member holds until it returns.
      parse_value(&v->members.back().value, depth + 1);
    } else {
      v->items.emplace_back();
      parse_value(&v->items.back(), depth + 1);
    }
    skip_space();
    if (at_ == text_.size())
      fail_here(msg::trf("the text ends before the closing '%s'", {std::string(1, close)}));
    if (text_[at_] == close) {
      ++at_;
      if (object) check_names(*v);
      return;
    }
    if (text_[at_] != ',')
      fail_here(msg::trf("a ',' or '%s' should be here", {std::string(1, close)}));
    ++at_;
  }
}

void JsonReader::check_names(const JsonValue& object) const {
  const auto& m = object.members;
  auto twice_in = [&](std::string_view name) {
    fail(object.line, msg::trf("the member \"%s\" appears twice in an object", {name}));
  };
  // Comparing each pair costs at most 120 comparisons for 16 names.
  if (m.size() <= 16) {  // what verify writes: no sorting, no allocation
    for (std::size_t i = 0; i < m.size(); ++i)
      for (std::size_t j = i + 1; j < m.size(); ++j)
        if (m[i].name == m[j].name) twice_in(m[i].name);
    return;
  }
  // Sorting brings equal names side by side, so one pass finds a duplicate. Only these views are
  // sorted; the members keep the order of the text.
  std::vector<std::string_view> names;
  for (const JsonMember& member : m) names.push_back(member.name);
  std::sort(names.begin(), names.end());
  auto twice = std::adjacent_find(names.begin(), names.end());
  if (twice != names.end()) twice_in(*twice);
}

unsigned JsonReader::hex4() {
  if (text_.size() - at_ < 4) fail_here(msg::tr("a \\u escape needs four hex digits"));
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    int d = hex_digit(text_[at_++]);
    if (d < 0) fail_here(msg::tr("a \\u escape needs four hex digits"));
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

// One escape after its backslash.
void JsonReader::escape() {
  if (at_ == text_.size()) fail_here(msg::tr("a string is not closed"));
  char e = text_[at_++];
  if (e != 'u') {
    if (!simple_escape(e)) fail_here(msg::trf("an unknown escape \\%s", {std::string(1, e)}));
    return;
  }
  unsigned u = hex4();
  if (u >= 0xDC00 && u <= 0xDFFF) fail_here(msg::tr("a \\u escape of a lone low surrogate"));
  if (u < 0xD800 || u > 0xDBFF) return;
  // At the end of the text substr gives a shorter piece, which differs from the two characters
  // wanted, so a cut-off pair fails here too.
  if (text_.substr(at_, 2) != "\\u") fail_here(msg::tr("a high surrogate without its low half"));
  at_ += 2;
  unsigned low = hex4();
  if (low < 0xDC00 || low > 0xDFFF) fail_here(msg::tr("a high surrogate without its low half"));
}

void JsonReader::parse_string(JsonValue* v) {
  v->kind = JsonValue::Kind::kString;
  std::size_t start = ++at_;  // past the opening quote
  for (;;) {
    if (at_ == text_.size()) fail_here(msg::tr("a string is not closed"));
    auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') break;
    if (c < 0x20) fail_here(msg::tr("a control character inside a string"));
    if (c == '\\') {
      ++at_;
      escape();
      continue;
    }
    // A length of 0 means that no valid sequence starts at this byte. Stepping over whole
    // sequences keeps at_ on character boundaries.
    std::size_t n = c < 0x80 ? 1 : utf8_length(text_, at_);
    if (!n) fail_here(msg::tr("a byte that is no part of valid UTF-8"));
    at_ += n;
  }
  v->raw = text_.substr(start, at_ - start);
  ++at_;
}

// Only the form is checked and the text kept, so no number is too large or loses digits. For
// example, -0.5e+3 passes, while 1. and .5 fail.
void JsonReader::parse_number(JsonValue* v) {
  v->kind = JsonValue::Kind::kNumber;
  std::size_t start = at_;
  auto digits = [&] {
    std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ - from;
  };
  if (text_[at_] == '-') ++at_;
  std::size_t lead = at_;
  if (!digits()) fail_here(msg::tr("a number without digits"));
  // The minus sign is not part of lead, so -01 is refused like 01, while a single 0 and 0.5 pass.
  if (text_[lead] == '0' && at_ - lead > 1) fail_here(msg::tr("a number with a leading zero"));
  if (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    if (!digits()) fail_here(msg::tr("a number without digits after its point"));
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (!digits()) fail_here(msg::tr("a number without digits in its exponent"));
  }
  v->raw = text_.substr(start, at_ - start);
}

void JsonReader::parse_literal(JsonValue* v) {
  for (const char* word : {"true", "false", "null"}) {
    std::string_view w(word);
    if (text_.substr(at_, w.size()) != w) continue;
    at_ += w.size();
    v->kind = w == "null" ? JsonValue::Kind::kNull : JsonValue::Kind::kBool;
    v->boolean = w == "true";
    return;
  }
  fail_here(msg::tr("not a JSON value"));
}

std::string json_utf8(const JsonValue& v) {
  // Without a backslash the raw text is already the checked UTF-8, and no decoding is needed.
  if (v.raw.find('\\') == std::string_view::npos) return std::string(v.raw);
  std::string out;
  decode(v.raw, [&](char32_t c, bool) { append_utf8(&out, c); });
  return out;
}

bool json_byte_string(const JsonValue& v, std::string* bytes) {
  bytes->clear();
  bool ok = true;
  decode(v.raw, [&](char32_t c, bool) {
    // One code point above FFh makes the result false for good. The bytes then hold cut-off
    // values, so a caller may use them only when this returns true.
    ok = ok && c <= 0xFF;
    *bytes += static_cast<char>(c);
  });
  return ok;
}

std::string json_host_bytes(const JsonValue& v) {
  std::string out;
  decode(v.raw, [&](char32_t c, bool escaped) {
    if (escaped && c <= 0xFF)
      out += static_cast<char>(c);
    else
      append_utf8(&out, c);
  });
  return out;
}

}  // namespace qdiskset
