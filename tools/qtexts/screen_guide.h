// SPDX-License-Identifier: GPL-2.0-or-later
// The English meanings of the screens' texts, read from the screen guide's tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qtexts {

// Every table row of the guide that pairs a Chinese text with its English meaning: the first
// cell holding a CJK character whose right neighbour holds a Latin letter and no CJK
// character. Markdown's marks (` * _ " “ ”) are dropped and the Chinese loses its blanks
// (ASCII and the full-width space), as the page's reader does. A later row wins.
std::vector<std::pair<std::string, std::string>> guide_meanings(const std::string& markdown);

}  // namespace qtexts
