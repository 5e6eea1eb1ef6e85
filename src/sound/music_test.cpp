// SPDX-License-Identifier: GPL-2.0-or-later
// The music test over the playback layer; its one message is the sound error panel.
#include "sound/music_test.h"

#include "pc/alloc.h"
#include "pc/clock.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "sound/button_menu.h"
#include "sound/playback.h"
#include "text/chi.h"
#include "texts/sound_music_test.h"

namespace {

constexpr int kX = 210, kY = 110;
constexpr unsigned kStarMs = 2000;

// A block holding the rectangle, or null when there is no memory for it.
void* Save(int x1, int y1, int x2, int y2) {
  void* block = dos::farmalloc(bgi::imagesize(x1, y1, x2, y2));
  if (block != nullptr) bgi::getimage(x1, y1, x2, y2, block);
  return block;
}

void Restore(int x, int y, void* block) {
  if (block == nullptr) return;
  bgi::putimage(x, y, block, bgi::COPY_PUT);
  dos::farfree(block);
}

}  // namespace

int PlayTest() {
  if (DriveInit() != 0) {
    void* saved = Save(kX, kY, 370, 200);
    DispMenu(kX, kY, Menu10, 2);
    dos::getch();
    Restore(kX, kY, saved);
    return 1;
  }
  int row = MenuBar(kX, kY, Menu11, 6, 1);
  PlayMus(Str11[row], 0);
  void* saved = Save(kX, kY, 350, 200);
  DispMenu(kX, kY, Menu9, 2);
  int k = 0;
  while (!dos::kbhit()) {
    Chi(kLitStar, 229 + 16 * k, 154, 9, 14);
    dos::delay(kStarMs);
    Chi(kDarkStar, 229 + 16 * k, 154, 11, 14);
    k = k == 4 ? 0 : k + 1;
    dos::delay(kStarMs);
  }
  dos::getch();  // one code: the second of an extended key stays for the menu
  Restore(kX, kY, saved);
  StopSoung();
  QuitSoung();
  return 0;
}
