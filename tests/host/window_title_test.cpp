// SPDX-License-Identifier: GPL-2.0-or-later
// The window's title keeps what matters within what a 640-pixel-wide title bar shows.
#include <gtest/gtest.h>

#include <string>

#include "host/window/window_title.h"

namespace {

// Counts code points instead of bytes: in UTF-8 a continuation byte has 10 as its top two bits, so
// the mask skips it. Each ideograph in the 遊戲磁片一 case is three bytes but adds only one.
std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Parts that don't fit are left out whole: the volume notice, disk and audio warning come to 62
// characters, and the program name would make it 78. An overlong message instead loses its start,
// keeping the reason at its end, and pushes out "A: empty".
TEST(WindowTitle, TheImportantPartsComeFirstAndTheWholeFits) {
  struct Case {
    host::TitleParts parts;
    std::string title;
  } cases[] = {
      {{"", "", false}, "quorvex-setup"},
      {{"", "A: disk2.img (disk 2 of 3)", false},
       "A: disk2.img (disk 2 of 3) - F11 next disk, Shift+F11 eject"},
      {{"", "A: disk2.img (disk 2 of 3)", true},
       "A: disk2.img (disk 2 of 3) - no audio device - quorvex-setup"},
      {{"music volume 40", "A: disk2.img (disk 2 of 3)", true},
       "music volume 40 - A: disk2.img (disk 2 of 3) - no audio device"},
      {{"screenshot quorvex-0001.png", "", true},
       "screenshot quorvex-0001.png - no audio device - quorvex-setup"},
      {{"", "A: 遊戲磁片一.img (disk 1 of 3)", false},
       "A: 遊戲磁片一.img (disk 1 of 3) - F11 next disk, Shift+F11 eject"},
      {{"/users/u/" + std::string(80, 'p') +
            "/quorvex-0001.png: cannot write the file: No space "
            "left on device",
        "A: empty", false},
       "...rvex-0001.png: cannot write the file: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::string title = host::window_title(c.parts);
    EXPECT_EQ(title, c.title);
    EXPECT_LE(chars(title), host::kTitleChars);
  }
}

}  // namespace
