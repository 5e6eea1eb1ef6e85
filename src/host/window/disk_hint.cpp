// SPDX-License-Identifier: GPL-2.0-or-later
// Composing and drawing the disk hint with the window's own font.
#include "host/window/disk_hint.h"

#include "host/hint_font.h"
#include "host/window/sdl_library.h"
#include "pc/dos/critical.h"
#include "pc/drives.h"
#include "pc/screen_text.h"
#include "pc/vga.h"
#include "texts/flow_installation.h"

namespace host {
namespace {

constexpr int kDot = 2;                                   // logical pixels per font dot
constexpr int kAdvance = (kHintGlyphColumns + 1) * kDot;  // 12
constexpr int kLineHeight = (kHintGlyphRows + 2) * kDot;  // 18
constexpr int kMargin = 6;
constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kMaxChars = (kWidth - 2 * kMargin) / kAdvance;
// Ctrl+F3 and Ctrl+F4 switch workspaces on some desktops; F11 is left to the window.
constexpr const char* kSwapKeys = "NEXT DISK: F11 (CTRL+F4)  EJECT: SHIFT+F11 (CTRL+F3)";

// Whether the screen shows the question whether to overwrite an existing path, looked for
// again only when a text was drawn or the screen changed.
bool overwrite_question_shown() {
  static std::uint64_t texts = ~0ull, screen = ~0ull;
  static bool shown = false;
  if (pc::drawn_text_generation() != texts || pc::vga().generation() != screen) {
    texts = pc::drawn_text_generation();
    screen = pc::vga().generation();
    shown = false;
    for (const auto& t : pc::shown_texts()) shown = shown || t.bytes == AskOverwrite;
  }
  return shown;
}

}  // namespace

std::vector<std::string> disk_hint_lines() {
  pc::DiskWait w = pc::disk_wait();
  if (w.drive < 0) {
    // The one question whose Y deletes files says so in English too.
    if (!overwrite_question_shown()) return {};
    return {"THIS PATH EXISTS. Y: DELETE EVERY FILE IN THE FOLDER",
            "(CONFIG.INI TOO), THEN INSTALL  N: GIVE ANOTHER PATH"};
  }
  std::string drive = std::string(1, static_cast<char>('A' + w.drive)) + ":";
  std::vector<std::string> lines;
  if (w.error_dialogue) {
    lines.push_back("NO DISK OR A DISK ERROR IN " + drive);
    lines.push_back("Y: TRY AGAIN (DISK IN FIRST)  N: END THE PROGRAM");
  } else if (w.disk > 0) {
    lines.push_back("PUT DISK " + std::to_string(w.disk) + " INTO " + drive + ", THEN PRESS ENTER");
  } else if (w.asked) {
    lines.push_back("PUT THE DISK ASKED FOR INTO " + drive + ", THEN PRESS ENTER");
  } else {
    lines.push_back("WAITING FOR A DISK IN " + drive + " PUT IT IN, THEN PRESS ENTER");
  }
  lines.push_back(kSwapKeys);
  lines.push_back("OR DROP A DISK IMAGE OR FOLDER ONTO THE WINDOW");
  lines.push_back("IN THE DRIVE: " + pc::floppy_status());
  for (auto& l : lines)
    if (l.size() > kMaxChars) l.resize(kMaxChars);
  return lines;
}

void draw_hint(SDL_Renderer* renderer, const std::vector<std::string>& lines, int scale) {
  if (lines.empty()) return;
  int h = static_cast<int>(lines.size()) * kLineHeight + 2 * kMargin;
  SDL_Rect box{0, kHeight - h, kWidth, h};
  auto scaled = [scale](SDL_Rect r) {
    return SDL_Rect{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
  };
  SDL_Rect shown = scaled(box);
  sdl().SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  sdl().SetRenderDrawColor(renderer, 0, 0, 0, 208);
  sdl().RenderFillRect(renderer, &shown);
  sdl().SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  sdl().SetRenderDrawColor(renderer, 255, 255, 85, 255);
  std::vector<SDL_Rect> dots;
  int y = box.y + kMargin + kDot;
  for (const auto& line : lines) {
    int x = kMargin;
    for (char c : line) {
      const std::uint8_t* rows = hint_glyph(c);
      for (int r = 0; r < kHintGlyphRows; ++r)
        for (int col = 0; col < kHintGlyphColumns; ++col)
          if (rows[r] & (0x10 >> col))
            dots.push_back(scaled({x + col * kDot, y + r * kDot, kDot, kDot}));
      x += kAdvance;
    }
    y += kLineHeight;
  }
  sdl().RenderFillRects(renderer, dots.data(), static_cast<int>(dots.size()));
}

}  // namespace host
