// SPDX-License-Identifier: GPL-2.0-or-later
// The window's title: what matters most first, short enough for a 640-pixel-wide window.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// A title bar 640 pixels wide, less its buttons, shows about this many characters of a
// desktop's title font (8 pixels a character on average).
constexpr std::size_t kTitleChars = 64;

struct TitleParts {
  std::string notice;  // what just happened (a screenshot's path, a volume), or empty
  std::string drives;  // what the floppy drives hold, or empty
  bool no_audio = false;
};

// The notice, the drives, "no audio device", the disk keys and the program's name, in that
// order; a part that would make the title longer than kTitleChars is left out, and a first
// part longer than that alone keeps its end (a path's file name, an error's reason).
std::string window_title(const TitleParts& parts);

}  // namespace host
