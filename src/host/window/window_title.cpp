// SPDX-License-Identifier: GPL-2.0-or-later
// Composing the window's title by importance.
#include "host/window/window_title.h"

#include <vector>

#include "messages/messages.h"

namespace host {
namespace {

// Characters, not bytes: a floppy's name may be UTF-8.
std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The last `keep` characters of s.
std::string tail(const std::string& s, std::size_t keep) {
  std::size_t n = 0, i = s.size();
  while (i > 0 && n < keep)
    if ((static_cast<unsigned char>(s[--i]) & 0xC0) != 0x80) ++n;
  return s.substr(i);
}

}  // namespace

std::string window_title(const TitleParts& p) {
  std::vector<std::string> parts;
  if (!p.notice.empty()) parts.push_back(p.notice);
  if (!p.drives.empty()) parts.push_back(p.drives);
  if (p.no_audio) parts.push_back(msg::tr("no audio device"));
  if (!p.drives.empty()) parts.push_back(msg::tr("F11 next disk, Shift+F11 eject"));
  parts.push_back("quorvex-setup");
  std::string title;
  for (const auto& part : parts) {
    if (title.empty()) {
      title = chars(part) > kTitleChars ? "..." + tail(part, kTitleChars - 3) : part;
    } else if (chars(title) + 3 + chars(part) <= kTitleChars) {
      title += " - " + part;
    }
  }
  return title;
}

}  // namespace host
