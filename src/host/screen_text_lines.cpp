// SPDX-License-Identifier: GPL-2.0-or-later
// Shown texts grouped into lines.
#include "host/screen_text_lines.h"

#include <algorithm>

namespace host {
namespace {
// Turns texts drawn at pixel positions into lines of plain text: pointers to them are sorted by
// their tops, cut into lines, and each line is sorted from left to right and written out.
constexpr int kSameLinePixels = 8;
}  // namespace

std::string screen_text_lines(const std::vector<pc::ShownText>& texts) {
  std::vector<const pc::ShownText*> order;
  for (const auto& t : texts) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(),
                   [](const pc::ShownText* a, const pc::ShownText* b) { return a->y < b->y; });
  std::vector<std::vector<const pc::ShownText*>> lines;
  for (const auto* t : order) {
    // Measured from the line's first text, so a line cannot drift downwards: tops 0, 7 and 9 give
    // one line of 0 and 7, then 9 alone.
    if (lines.empty() || t->y - lines.back().front()->y >= kSameLinePixels) lines.emplace_back();
    lines.back().push_back(t);
  }
  std::string out;
  for (auto& line : lines) {
    std::stable_sort(line.begin(), line.end(),
                     [](const pc::ShownText* a, const pc::ShownText* b) { return a->x < b->x; });
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i) out += kItemSeparator;
      if (line[i]->marked) out += kMarkedItem;
      out += line[i]->bytes;
    }
    out += '\n';
  }
  return out;
}

}  // namespace host
