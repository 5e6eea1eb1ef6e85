// SPDX-License-Identifier: GPL-2.0-or-later
// The texts a screen shows as lines for a reader: what the page's screen reader region says.
#pragma once

#include <string>
#include <vector>

#include "pc/screen_text.h"

namespace host {

inline constexpr char kItemSeparator = '\t';
inline constexpr char kMarkedItem = '\x01';  // leads a highlighted item

// Texts whose tops lie within half a character cell of each other form one line, items in
// it separated by a tab, a highlighted item led by kMarkedItem; lines end with a newline.
// The bytes stay as drawn (Big5 and ASCII).
std::string screen_text_lines(const std::vector<pc::ShownText>& texts);

}  // namespace host
