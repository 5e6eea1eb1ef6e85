// SPDX-License-Identifier: GPL-2.0-or-later
// The sound setup dialogue over the settings file and the button menus.
#include "sound/sound_setup.h"

#include "pc/alloc.h"
#include "pc/graphics.h"
#include "pc/stdio.h"
#include "sound/button_menu.h"
#include "sound/music_test.h"
#include "sound/settings.h"
#include "text/chi.h"
#include "texts/sound_settings.h"
#include "texts/sound_sound_setup.h"

namespace {

constexpr int kMenuX = 210, kMenuY = 110;
constexpr int kPanelX1 = 380, kPanelY1 = 80, kPanelX2 = 626, kPanelY2 = 246;
constexpr int kInk = 11, kFace = 14;

}  // namespace

void DispSet() {
  // Chi paints only the cells of its own string, so the old name is wiped first; otherwise a
  // shorter one would leave the tail of a longer one.
  Chi(kBlank15, 490, 125, kInk, kFace);
  Chi(Menu1[CardNum], 490, 125, kInk, kFace);
  if (CardNum >= 2 && CardNum <= 5) {
    Chi(CardNum == 5 ? Menu4[PortNum16] : Menu3[PortNum], 475, 155, kInk, kFace);
    Chi(Menu5[IntNum], 490, 185, kInk, kFace);
    Chi(Menu6[DMANum], 490, 215, kInk, kFace);
  } else {
    Chi(kBlank14, 475, 155, kInk, kFace);
    Chi(kBlank11, 490, 185, kInk, kFace);
    Chi(kBlank11, 490, 215, kInk, kFace);
  }
}

int MainMenu() {
  // The count of 6 includes title row 0, so the result is 1 to 5, matching the card numbers.
  CardNum = MenuBar(kMenuX, kMenuY, Menu1, 6, CardNum);
  DispSet();
  if (CardNum >= 2 && CardNum <= 4)
    PortNum = MenuBar(kMenuX, kMenuY, Menu3, 3, PortNum);
  else if (CardNum == 5)
    PortNum16 = MenuBar(kMenuX, kMenuY, Menu4, 5, PortNum16);
  DispSet();
  // Card 1 skips the remaining menus; the other row numbers keep their values and show again once
  // another card is picked.
  if (CardNum == 1) return 0;
  IntNum = MenuBar(kMenuX, kMenuY, Menu5, 6, IntNum);
  DispSet();
  DMANum = MenuBar(kMenuX, kMenuY, Menu6, 4, DMANum);
  DispSet();
  return 0;
}

void TestSound() {
  void* saved = dos::farmalloc(bgi::imagesize(kPanelX1, kPanelY1, kPanelX2, kPanelY2));
  // Without memory the dialogue still runs, but the panel stays on screen afterwards.
  if (saved != nullptr) bgi::getimage(kPanelX1, kPanelY1, kPanelX2, kPanelY2, saved);
  DispMenu(kPanelX1, kPanelY1, Menu7, 5);
  dos::FILE* fp = dos::fopen(kConfigFile, "rb");
  if (fp != nullptr) {
    // The result is ignored: if a key is missing, the selection stays as it was.
    ReadSet(fp);
    dos::fclose(fp);
  }
  DispSet();
  bool done = false;
  while (!done) {
    switch (MenuBar(kMenuX, kMenuY, Menu8, 4, 1)) {
      case 1:
        MainMenu();
        // Saved before the menu returns, because PlayTest starts the driver from the file, not
        // from these variables.
        WriteSet();
        break;
      case 2:
        PlayTest();
        break;
      default:
        done = true;
        break;
    }
    DispSet();
  }
  // Also runs when nothing was changed, so a missing file gets created from the current selection.
  WriteSet();
  if (saved != nullptr) {
    bgi::putimage(kPanelX1, kPanelY1, saved, bgi::COPY_PUT);
    dos::farfree(saved);
  }
}
