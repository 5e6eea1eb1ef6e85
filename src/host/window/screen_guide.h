// SPDX-License-Identifier: GPL-2.0-or-later
// The English of the screens' texts, made at build time from the screen guide
// (docs/guide-screens.md) by qtexts guide: the table the page's screen reader uses too.
#pragma once

#include <cstddef>

namespace host {

struct ScreenMeaning {
  const char* big5;     // the text as drawn, without blanks (ASCII and the full-width space)
  const char* english;  // its meaning, as the guide gives it
};

extern const ScreenMeaning kScreenMeanings[];  // ends with {nullptr, nullptr}
extern const std::size_t kScreenMeaningCount;

}  // namespace host
