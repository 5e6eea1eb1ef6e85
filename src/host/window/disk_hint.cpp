// SPDX-License-Identifier: GPL-2.0-or-later
// Composing and drawing the disk hint with the window's own font.
#include "host/window/disk_hint.h"

#include "host/window/text_box.h"
#include "pc/dos/critical.h"
#include "pc/drives.h"
#include "pc/screen_text.h"
#include "pc/vga.h"
#include "texts/flow_installation.h"

namespace host {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kMaxChars = kTextColumns;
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
  int h = text_box_height(static_cast<int>(lines.size()));
  draw_text_box(renderer, lines, {0, kHeight - h, kWidth, h}, scale, 208);
}

}  // namespace host
