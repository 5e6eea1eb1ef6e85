// SPDX-License-Identifier: GPL-2.0-or-later
// Composing and drawing the disk hint with the window's own font.
#include "host/window/disk_hint.h"

#include "host/hint_font.h"
#include "pc/dos/critical.h"
#include "pc/drives.h"

namespace host {
namespace {

constexpr int kDot = 2;                                   // logical pixels per font dot
constexpr int kAdvance = (kHintGlyphColumns + 1) * kDot;  // 12
constexpr int kLineHeight = (kHintGlyphRows + 2) * kDot;  // 18
constexpr int kMargin = 6;
constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kMaxChars = (kWidth - 2 * kMargin) / kAdvance;

}  // namespace

std::vector<std::string> disk_hint_lines() {
  pc::DiskWait w = pc::disk_wait();
  if (w.drive < 0) return {};
  std::string drive = std::string(1, static_cast<char>('A' + w.drive)) + ":";
  std::vector<std::string> lines;
  lines.push_back((w.error_dialogue ? "NO DISK OR A DISK ERROR IN " : "WAITING FOR A DISK IN ") +
                  drive);
  lines.push_back("CTRL+F4: NEXT DISK IN A:   CTRL+F3: EJECT");
  lines.push_back("OR DROP A DISK IMAGE OR FOLDER ONTO THE WINDOW");
  lines.push_back("IN THE DRIVE: " + pc::floppy_status());
  for (auto& l : lines)
    if (l.size() > kMaxChars) l.resize(kMaxChars);
  return lines;
}

void draw_hint(SDL_Renderer* renderer, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  int h = static_cast<int>(lines.size()) * kLineHeight + 2 * kMargin;
  SDL_Rect box{0, kHeight - h, kWidth, h};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 208);
  SDL_RenderFillRect(renderer, &box);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 255, 255, 85, 255);
  std::vector<SDL_Rect> dots;
  int y = box.y + kMargin + kDot;
  for (const auto& line : lines) {
    int x = kMargin;
    for (char c : line) {
      const std::uint8_t* rows = hint_glyph(c);
      for (int r = 0; r < kHintGlyphRows; ++r)
        for (int col = 0; col < kHintGlyphColumns; ++col)
          if (rows[r] & (0x10 >> col)) dots.push_back({x + col * kDot, y + r * kDot, kDot, kDot});
      x += kAdvance;
    }
    y += kLineHeight;
  }
  SDL_RenderFillRects(renderer, dots.data(), static_cast<int>(dots.size()));
}

}  // namespace host
