// SPDX-License-Identifier: GPL-2.0-or-later
// Captions from the screen guide's table.
#include "host/window/captions.h"

#include <sstream>
#include <string>
#include <unordered_map>

#include "host/screen_text_lines.h"
#include "host/window/screen_guide.h"

namespace host {
namespace {

// Turns the Big5 text on the screen into English caption lines. caption_lines splits the page text
// into lines and items, and screen_meaning looks them up in a map built once from the guide. Map
// keys and queries both pass through without_blanks, so spacing cannot spoil a match; an item with
// no entry goes through plain_letters. The byte loops step over Big5 pairs whole, since a second
// byte can look like ASCII.
bool lead_byte(unsigned char c) {
  return c >= 0xA1 && c <= 0xF9;
}

// The text without ASCII blanks, CR, LF and the full-width space (A1 40).
std::string without_blanks(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // A lead byte that ends the text has no partner, so it falls to the last branch and is kept as
    // it is.
    if (lead_byte(c) && i + 1 < s.size()) {
      if (!(c == 0xA1 && static_cast<unsigned char>(s[i + 1]) == 0x40)) out += s.substr(i, 2);
      ++i;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The ASCII of a text, with the full-width letters and digits made plain and other Big5
// characters left out; runs of blanks become one.
std::string plain_letters(std::string_view s) {
  std::string out;
  auto put = [&](char c) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) return;
    out += c;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (lead_byte(c) && i + 1 < s.size()) {
      auto t = static_cast<unsigned char>(s[++i]);
      // Second bytes CF to E8 are the 26 capitals in order, and AF to B8 the ten digits: A2 D1
      // gives 'C', A2 B1 gives '2'.
      if (c == 0xA2 && t >= 0xCF && t <= 0xE8) put(static_cast<char>('A' + (t - 0xCF)));
      if (c == 0xA2 && t >= 0xAF && t <= 0xB8) put(static_cast<char>('0' + (t - 0xAF)));
      if (c == 0xA1 && t == 0x40) put(' ');
    } else if (c >= 0x20 && c < 0x7F) {
      put(static_cast<char>(c));
    } else {
      put(' ');
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const std::unordered_map<std::string, const char*>& meanings() {
  static const std::unordered_map<std::string, const char*> table = [] {
    std::unordered_map<std::string, const char*> m;
    // The entry with a null big5 ends the table. Of entries that are equal without blanks, the
    // later one wins.
    for (const ScreenMeaning* e = kScreenMeanings; e->big5; ++e)
      m[without_blanks(e->big5)] = e->english;
    return m;
  }();
  return table;
}

}  // namespace

const char* screen_meaning(std::string_view big5) {
  auto it = meanings().find(without_blanks(big5));
  return it == meanings().end() ? nullptr : it->second;
}

std::vector<std::string> caption_lines(const std::vector<pc::ShownText>& texts) {
  std::vector<std::string> out;
  std::istringstream lines(screen_text_lines(texts));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> items;
    bool marked = false;
    std::string whole;
    std::istringstream split(line);
    for (std::string item; std::getline(split, item, kItemSeparator);) {
      bool mark = !item.empty() && item[0] == kMarkedItem;
      // The mark comes off before the item joins whole; left in, it would become part of the
      // lookup key.
      if (mark) item.erase(0, 1);
      marked |= mark;
      whole += item;
      items.push_back((mark ? std::string(kCaptionMark) : std::string()) + item);
    }
    // A lone item is looked up in the loop below, with the same result.
    const char* meaning = items.size() > 1 ? screen_meaning(whole) : nullptr;
    std::string caption;
    if (meaning) {
      caption = (marked ? std::string(kCaptionMark) : std::string()) + meaning;
    } else {
      bool last_meant = false;  // meanings stand two blanks apart, letters one
      for (const std::string& item : items) {
        bool mark = item.rfind(kCaptionMark, 0) == 0;
        std::string_view text = item;
        if (mark) text.remove_prefix(std::string_view(kCaptionMark).size());
        const char* m = screen_meaning(text);
        std::string part = m ? m : plain_letters(text);
        // Skipped before last_meant is set, so a text left out does not affect the spacing.
        if (part.empty()) continue;
        if (!caption.empty()) caption += m || last_meant ? "  " : " ";
        caption += (mark ? std::string(kCaptionMark) : std::string()) + part;
        last_meant = m != nullptr;
      }
    }
    if (!caption.empty()) out.push_back(caption);
  }
  return out;
}

std::vector<std::string> current_captions() {
  return caption_lines(pc::shown_texts());
}

}  // namespace host
