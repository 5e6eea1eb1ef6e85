// SPDX-License-Identifier: GPL-2.0-or-later
// The captions: the English of the texts the screen shows, from the screen guide's table,
// for the strip the window draws under its picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/screen_text.h"

namespace host {

inline constexpr const char* kCaptionMark = "> ";  // leads the highlighted item

// The guide's English for a text as drawn (Big5; blanks do not count), or null.
const char* screen_meaning(std::string_view big5);

// One caption line for each line of texts the screen shows (grouped as the page's reader
// groups them): a line whose texts together have a meaning gives it, else each text its
// own meaning, or, without one, its letters and digits as they are (full-width ones made
// plain); a text with neither is left out. The highlighted item is led by kCaptionMark.
std::vector<std::string> caption_lines(const std::vector<pc::ShownText>& texts);

// The captions for the screen now.
std::vector<std::string> current_captions();

}  // namespace host
