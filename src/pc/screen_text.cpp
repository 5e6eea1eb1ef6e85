// SPDX-License-Identifier: GPL-2.0-or-later
// The drawn texts and the pixels each left behind.
#include "pc/screen_text.h"

#include <algorithm>
#include <map>
#include <utility>

#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

// Enough for every text of a few screens: a text that is no longer shown may come back
// when the block saved under a dialogue is put back.
constexpr std::size_t kMaxTexts = 512;

struct Drawn {
  ShownText text;
  std::uint64_t pixels = 0;  // a hash of the rectangle's pixels just after drawing
};

struct Layer {
  std::vector<Drawn> texts;  // oldest first
  std::uint64_t generation = 0;
  bool kept = false;
};

Layer& layer() {
  static Layer l;
  return l;
}

std::function<void(const std::string&)> drawn_text_hook;

const MachinePart screen_text_part("screen text", [] { layer().texts.clear(); });

// FNV-1a over the four planes' bytes of the rectangle, each masked to its columns.
std::uint64_t hash_pixels(int x, int y, int width, int height) {
  const Vga& v = vga();
  int left = std::max(x, 0), right = std::min(x + width, Vga::kWidth) - 1;
  int top = std::max(y, 0), bottom = std::min(y + height, Vga::kHeight) - 1;
  std::uint64_t h = 14695981039346656037ull;
  if (left > right || top > bottom) return h;
  int first = left >> 3, last = right >> 3;
  for (int row = top; row <= bottom; ++row) {
    for (int p = 0; p < 4; ++p) {
      const std::uint8_t* line = v.plane(p) + row * Vga::kRowBytes;
      for (int b = first; b <= last; ++b) {
        int lo = std::max(left - b * 8, 0), hi = std::min(right - b * 8, 7);  // bits lo..hi
        auto mask = static_cast<std::uint8_t>((0xFF >> lo) & (0xFF << (7 - hi)));
        h = (h ^ (line[b] & mask)) * 1099511628211ull;
      }
    }
  }
  return h;
}

bool blank(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\r' || c == '\n') continue;
    if (c == 0xA1 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x40) {
      ++i;  // the full-width space
      continue;
    }
    return false;
  }
  return true;
}

bool shown(const Drawn& d) {
  return d.pixels == hash_pixels(d.text.x, d.text.y, d.text.width, d.text.height);
}

}  // namespace

void keep_screen_texts(bool keep) {
  Layer& l = layer();
  l.kept = keep;
  l.texts.clear();
  ++l.generation;
}

void report_drawn_text(const char* s, int x, int y, int width, int height, int ink,
                       int background) {
  if (drawn_text_hook) drawn_text_hook(s ? s : "");
  Layer& l = layer();
  if (!l.kept) return;
  ++l.generation;
  Drawn d;
  d.text = {x, y, width, height, s ? s : "", ink, background, false};
  d.pixels = hash_pixels(x, y, width, height);
  // The same text drawn again in the same place and colours is one text.
  auto same = [&](const Drawn& o) {
    return o.text.x == x && o.text.y == y && o.text.ink == ink && o.text.background == background &&
           o.text.bytes == d.text.bytes;
  };
  l.texts.erase(std::remove_if(l.texts.begin(), l.texts.end(), same), l.texts.end());
  if (l.texts.size() >= kMaxTexts) {
    auto gone =
        std::find_if(l.texts.begin(), l.texts.end(), [](const Drawn& o) { return !shown(o); });
    l.texts.erase(gone != l.texts.end() ? gone : l.texts.begin());
  }
  l.texts.push_back(std::move(d));
}

void set_drawn_text_hook(std::function<void(const std::string&)> hook) {
  drawn_text_hook = std::move(hook);
}

std::vector<ShownText> shown_texts() {
  std::vector<ShownText> out;
  if (!vga().graphics_mode()) return out;
  for (const Drawn& d : layer().texts)
    if (!blank(d.text.bytes) && shown(d)) out.push_back(d.text);
  std::stable_sort(out.begin(), out.end(), [](const ShownText& a, const ShownText& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  // A column of three or more texts where one alone has other colours: a menu and its
  // highlighted item.
  std::map<int, std::vector<ShownText*>> columns;
  for (ShownText& t : out) columns[t.x].push_back(&t);
  for (auto& [x, column] : columns) {
    if (column.size() < 3) continue;
    std::map<std::pair<int, int>, int> colours;
    for (const ShownText* t : column) ++colours[{t->ink, t->background}];
    if (colours.size() != 2) continue;
    for (ShownText* t : column) t->marked = colours[{t->ink, t->background}] == 1;
  }
  return out;
}

std::uint64_t drawn_text_generation() {
  return layer().generation;
}

}  // namespace pc
