// SPDX-License-Identifier: GPL-2.0-or-later
// A strict XML 1.0 reader without DTDs: what a DAT file needs and nothing that can run away.
// It builds no tree, and an attribute's value is a view into the text unless a reference or
// white space in it has to be read: a large DAT is read at the speed of a scan.
#include "xml_reader.h"

#include <deque>

#include "messages/messages.h"
#include "tool_error.h"
#include "utf8.h"

namespace qdiskset {

// The pointer leads into the vector given, so it lasts only while that is unchanged. An attribute
// that is present but empty gives a pointer to an empty view, not nullptr.
const std::string_view* xml_attribute(const std::vector<XmlAttribute>& attributes,
                                      std::string_view name) {
  for (const XmlAttribute& a : attributes)
    if (a.name == name) return &a.value;
  return nullptr;
}

namespace {

// Left out are the surrogates, FFFE, FFFF and the control characters below 20h other than tab,
// line feed and carriage return. Zero is among them, so &#0; is refused.
bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names: ASCII letters, '_' and ':' and any character beyond ASCII to start; digits, '-' and
// '.' as well after that.
bool is_name_start(char c) {
  // char may be signed, and a byte from 80h up would then compare as negative. Lead and
  // continuation bytes both pass, so a name is never cut inside a character.
  auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}

bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A recursive descent parser with one cursor, at_. Each reading method expects it at a fixed place
// in its construct and leaves it just past what it read; errors leave by exception. An object
// reads one document, once, and keeps only references to the text, where and the handler, which
// must outlive it.
class Parser {
 public:
  Parser(std::string_view text, const std::string& where, XmlHandler& handler)
      : text_(text), where_(where), handler_(handler) {}

  void document() {
    // Must come first: the later steps decode nothing and look for ASCII delimiters byte by byte,
    // which works because valid UTF-8 never has an ASCII byte inside a longer character.
    check_characters();
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    // The space is required so that "<?xml-stylesheet" is not taken for the declaration; misc()
    // reads that as a processing instruction.
    if (starts("<?xml") && at_ + 5 < text_.size() && is_space(text_[at_ + 5])) declaration();
    misc();
    if (starts("<!DOCTYPE")) {
      doctype();
      misc();
    }
    if (!starts("<") || at_ + 1 >= text_.size() || !is_name_start(text_[at_ + 1]))
      fail(msg::tr("no root element"));
    element(1);
    misc();
    // misc() stops at the first thing that is no comment, processing instruction or white space,
    // so a second root element or stray text ends up here.
    if (at_ != text_.size()) fail(msg::tr("more after the root element ends"));
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { fail_at(at_, what); }
  [[noreturn]] void fail_at(std::size_t at, const std::string& what) const {
    int line = 1;
    // Counts from the start, as it runs only once before the throw and the place may lie before
    // what line_of has already counted.
    for (std::size_t i = 0; i < at && i < text_.size(); ++i) line += text_[i] == '\n';
    throw ToolError(where_ + ":" + std::to_string(line) + ": " + what);
  }

  // The line of at, counted on from the last one asked for (elements are asked in order).
  int line_of(std::size_t at) {
    // The count only moves forward, so all the calls together cost one pass over the text. An
    // offset before an earlier one would get the later one's line.
    for (; counted_ < at; ++counted_) line_ += text_[counted_] == '\n';
    return line_;
  }

  // substr shortens at the end of the text, so a marker cut off there just compares unequal.
  bool starts(std::string_view s) const { return text_.substr(at_, s.size()) == s; }

  void expect(std::string_view s, const char* what) {
    if (!starts(s)) fail(what);
    at_ += s.size();
  }

  void skip_space() {
    while (at_ < text_.size() && is_space(text_[at_])) ++at_;
  }

  // Every byte is part of valid UTF-8 and every character one XML allows.
  void check_characters() const {
    for (std::size_t i = 0; i < text_.size();) {
      auto c = static_cast<unsigned char>(text_[i]);
      // Fast path for plain ASCII. Control bytes go on to the full check, where tab and line ends
      // pass and the others fail.
      if (c >= 0x20 && c < 0x80) {
        ++i;
        continue;
      }
      std::size_t n = utf8_length(text_, i);
      if (!n) fail_at(i, msg::tr("a byte that is no part of valid UTF-8 (a DAT file is UTF-8)"));
      if (!is_xml_char(utf8_code_point(text_.substr(i, n))))
        fail_at(i, msg::tr("a character XML does not allow"));
      i += n;
    }
  }

  std::string_view name(const char* what) {
    std::size_t start = at_;
    if (at_ >= text_.size() || !is_name_start(text_[at_])) fail(msg::trf("no %s", {what}));
    while (at_ < text_.size() && is_name_char(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  // Up to and past the end marker; what lies between.
  std::string_view until(std::string_view end, const char* what) {
    // On failure at_ has not moved, so the error names the line where the unclosed construct
    // begins, not the last line of the file.
    std::size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) fail(msg::trf("%s is not closed", {what}));
    std::string_view inside = text_.substr(at_, found - at_);
    at_ = found + end.size();
    return inside;
  }

  void skip_quoted(const char* what) {
    char q = text_[at_++];
    std::size_t end = text_.find(q, at_);
    if (end == std::string_view::npos) fail(msg::trf("%s is not closed", {what}));
    at_ = end + 1;
  }

  void declaration() {
    at_ += 5;
    std::string_view inside = until("?>", msg::tr("the XML declaration"));
    // With no encoding named, the text is taken as UTF-8, which check_characters has already
    // established.
    std::size_t enc = inside.find("encoding");
    if (enc == std::string_view::npos) return;
    std::size_t q = inside.find_first_of("\"'", enc);
    if (q == std::string_view::npos) fail(msg::tr("the XML declaration's encoding has no value"));
    std::size_t end = inside.find(inside[q], q + 1);
    if (end == std::string_view::npos)
      fail(msg::tr("the XML declaration's encoding is not closed"));
    std::string_view encoding = inside.substr(q + 1, end - q - 1);
    std::string e = lower(encoding);
    // ASCII is a subset of UTF-8, so a file that declares it needs no conversion.
    if (e != "utf-8" && e != "utf8" && e != "us-ascii")
      fail(msg::trf("the encoding %s (only UTF-8 is read)", {encoding}));
  }

  void comment() {
    at_ += 4;
    // XML forbids "--" within a comment, so the first one has to belong to the closing "-->". Both
    // "<!-- a -- b -->" and "<!-- a --->" fail here.
    until("--", msg::tr("a comment"));
    if (!starts(">")) fail(msg::tr("\"--\" inside a comment"));
    ++at_;
  }

  void processing_instruction() {
    at_ += 2;
    // The target xml is reserved in any mix of case. A declaration after a blank line or a comment
    // also lands here, because document() accepts one only at the very start.
    if (lower(name(msg::tr("target of a processing instruction"))) == "xml")
      fail(msg::tr("an XML declaration that is not at the start"));
    until("?>", msg::tr("a processing instruction"));
  }

  // Comments, processing instructions and white space.
  void misc() {
    for (;;) {
      skip_space();
      if (starts("<!--"))
        comment();
      else if (starts("<?"))
        processing_instruction();
      else
        return;
    }
  }

  // Skipped whole: its external identifier and internal subset are not read.
  void doctype() {
    at_ += 9;
    bool subset = false;
    while (at_ < text_.size()) {
      char c = text_[at_];
      // Literals are passed over whole, so a '>' or ']' between quotes does not count as the end
      // of anything.
      if (c == '"' || c == '\'') {
        skip_quoted(msg::tr("a literal of the document type"));
        continue;
      }
      // Inside the internal subset a '>' only ends one of its declarations; the document type
      // itself ends at the first '>' outside the brackets.
      if (!subset && c == '>') {
        ++at_;
        return;
      }
      if (c == '[') {
        if (subset) fail(msg::tr("a '[' inside the document type's internal subset"));
        subset = true;
      } else if (c == ']') {
        if (!subset) fail(msg::tr("a ']' in the document type without a '['"));
        // Comments are passed over whole, since an apostrophe in one would otherwise be taken for
        // the start of a literal.
        subset = false;
      } else if (subset && starts("<!--")) {
        comment();
        continue;
      }
      ++at_;
    }
    fail(msg::tr("the document type is not closed"));
  }

  // A reference after its '&': appends the character (to out, unless it is nullptr).
  void reference(std::string* out) {
    // The place of the '&', so that errors name the line where the reference starts.
    std::size_t start = at_ - 1;
    std::size_t semi = text_.find(';', at_);
    // The longest character references needed, such as "#x10FFFF", take 8 characters. The limit of
    // 10 leaves room for two leading zeros and keeps a stray '&' from pairing with a semicolon far
    // away.
    if (semi == std::string_view::npos || semi - at_ > 10)
      fail_at(start, msg::tr("an '&' that starts no reference (write &amp;)"));
    std::string_view ref = text_.substr(at_, semi - at_);
    at_ = semi + 1;
    static const std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, c] : kNamed)
      if (ref == n) {
        if (out) *out += c;
        return;
      }
    if (ref.size() < 2 || ref[0] != '#')
      fail_at(start, msg::trf("the reference &%s; to an entity that is not known", {ref}));
    bool hex = ref[1] == 'x';
    std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty()) fail_at(start, msg::tr("a character reference without digits"));
    char32_t c = 0;
    // "#x41" gives 4 * 16 + 1 = 65, the letter A; "#65" gives the same in decimal. The letters
    // count as digits only after an 'x'.
    for (char d : digits) {
      int v = d >= '0' && d <= '9'          ? d - '0'
              : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
              : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                            : -1;
      if (v < 0) fail_at(start, msg::tr("a character reference with a wrong digit"));
      c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
      // Stopping at once keeps a long run of digits from overflowing c. The value is already too
      // large, so is_xml_char refuses it below.
      if (c > 0x10FFFF) break;
    }
    if (!is_xml_char(c))
      fail_at(start, msg::tr("a character reference to a character XML does not allow"));
    if (out) append_utf8(out, c);
  }

  // Character data up to the next '<', checked and passed over.
  void text() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == '<') return;
      ++at_;
      if (c == '&')
        reference(nullptr);
      else if (c == '>' && at_ >= 3 && text_.substr(at_ - 3, 2) == "]]")
        fail(msg::tr("\"]]>\" in text"));
    }
  }

  // An attribute's value after its opening quote q: a view of the text, or, when it holds a
  // reference or white space other than spaces, the value read into scratch.
  std::string_view value(char q, std::string* scratch) {
    std::size_t start = at_;
    bool plain = true;
    // The first pass finds the closing quote and whether the value can be used as it stands. An
    // &quot; does not end the value, as only a literal q does.
    for (; at_ < text_.size() && text_[at_] != q; ++at_) {
      char c = text_[at_];
      if (c == '<') fail(msg::tr("a '<' inside an attribute's value"));
      if (c == '&' || c == '\t' || c == '\n' || c == '\r') plain = false;
    }
    if (at_ >= text_.size()) fail(msg::tr("an attribute's value is not closed"));
    std::size_t end = at_++;
    if (plain) return text_.substr(start, end - start);
    scratch->clear();
    for (std::size_t i = start; i < end;) {
      char c = text_[i++];
      if (c == '&') {
        // reference() reads at at_, so the cursor is lent to it and then put back past the closing
        // quote. A reference whose ';' lies beyond that quote has the quote in its name or digits
        // and fails, so i cannot pass end.
        std::size_t after = at_;
        at_ = i;
        reference(scratch);
        i = at_;
        at_ = after;
        continue;
      }
      // A carriage return and line feed count as one line end and give one space. A line feed
      // written as &#10; is added by reference() and stays a line feed.
      if (c == '\r' && i < end && text_[i] == '\n') ++i;
      *scratch += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    }
    // The view is into scratch, so it holds only until that string is changed.
    return *scratch;
  }

  void element(int depth) {
    // element() and content() call each other once per level, so this limit also bounds the stack
    // a document can use.
    if (depth > kXmlMaxDepth)
      fail(msg::trf("elements nest deeper than %s", {std::to_string(kXmlMaxDepth)}));
    // Taken at the '<', before the attributes, which may run over several lines. Elements are
    // reached in text order, as line_of needs.
    int line = line_of(at_);
    ++at_;  // '<'
    std::string_view tag = name(msg::tr("element name"));
    // One list serves all levels: by the time a child is read, its parent's attributes are gone.
    // That is why the handler may use them only during start().
    attributes_.clear();
    bool empty = false;
    for (;;) {
      std::size_t before = at_;
      skip_space();
      if (starts("/>")) {
        at_ += 2;
        empty = true;
        break;
      }
      if (starts(">")) {
        ++at_;
        break;
      }
      // No white space was passed and the tag does not end, so something touches the name or the
      // value before it, as in <a b="1"c="2">.
      if (at_ == before) fail(msg::trf("a space, '>' or \"/>\" should follow in <%s>", {tag}));
      std::string_view key = name(msg::tr("attribute name"));
      // Compares with each earlier attribute of the element; the limit below keeps this search
      // short.
      if (xml_attribute(attributes_, key))
        fail(msg::trf("the attribute %s appears twice in <%s>", {key, tag}));
      if (attributes_.size() >= static_cast<std::size_t>(kXmlMaxAttributes))
        fail(msg::trf("more than %s attributes in <%s>", {std::to_string(kXmlMaxAttributes), tag}));
      skip_space();
      expect("=", msg::tr("an attribute needs '=' and a value"));
      skip_space();
      if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
        fail(msg::trf("the attribute %s needs a quoted value", {key}));
      char q = text_[at_++];
      // Earlier attributes may hold views into earlier strings. A deque leaves its elements in
      // place when it grows at the end; a vector could move them, and a short string's characters
      // with them. The strings are used again for later elements.
      if (scratch_.size() <= attributes_.size()) scratch_.emplace_back();
      attributes_.push_back({key, value(q, &scratch_[attributes_.size()])});
    }
    // Called once the whole start tag has been read, so the handler never sees an element with a
    // broken tag. An empty element such as <a/> gets both calls too, with nothing between.
    handler_.start(tag, attributes_, depth, line);
    if (!empty) content(tag, depth);
    handler_.end(tag, depth);
  }

  void content(std::string_view tag, int depth) {
    for (;;) {
      text();
      if (at_ >= text_.size()) fail(msg::trf("<%s> is not closed", {tag}));
      if (starts("</")) {
        at_ += 2;
        std::string_view end = name(msg::tr("name in an end tag"));
        // Compared byte for byte, so case matters. As each level checks its own end tag,
        // overlapping elements such as <a><b></a></b> fail here.
        if (end != tag) fail(msg::trf("</%s> closes <%s>", {end, tag}));
        skip_space();
        expect(">", msg::tr("an end tag needs its '>'"));
        return;
      }
      if (starts("<!--")) {
        comment();
      } else if (starts("<![CDATA[")) {
        at_ += 9;
        // Nothing inside is interpreted: a '<' or '&' in the section is plain text, and only "]]>"
        // ends it.
        until("]]>", msg::tr("a CDATA section"));
      } else if (starts("<?")) {
        // The tests run from the longer markers to the shorter: "<!" also begins a comment and a
        // CDATA section, so it can be an error only after both have been ruled out.
        processing_instruction();
      } else if (starts("<!")) {
        fail(msg::tr("a declaration inside an element"));
      } else {
        element(depth + 1);
      }
    }
  }

  std::string_view text_;
  const std::string& where_;
  XmlHandler& handler_;
  std::size_t at_ = 0;
  // How far line_of has counted; line_ is the line at that place.
  std::size_t counted_ = 0;
  int line_ = 1;
  std::vector<XmlAttribute> attributes_;  // of the element being read
  std::deque<std::string> scratch_;       // values that had to be read, one per attribute
};

}  // namespace

// The parser lives for this call only. Names, and values that needed no rewriting, are handed out
// as views into text.
void read_xml(std::string_view text, const std::string& where, XmlHandler& handler) {
  Parser(text, where, handler).document();
}

}  // namespace qdiskset
