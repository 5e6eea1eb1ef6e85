// SPDX-License-Identifier: GPL-2.0-or-later
// The dialogue DOS opens on a drive or media error. It runs inside a failing file operation,
// so it touches no file and allocates nothing: the area under it goes to a static buffer.
#include "install/error.h"

#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "screen/graph_mode.h"
#include "screen/panels.h"
#include "screen/region.h"
#include "text/chi.h"
#include "texts/install_error.h"

namespace {

unsigned char ALLBUFFERX[20000];

}  // namespace

int errorint(int errval, int ax, int bp, int si) {
  GetImage(180, 160, 480, 270, ALLBUFFERX);
  bgi::setcolor(14);
  bgi::setfillstyle(bgi::SOLID_FILL, 14);
  bgi::bar(200, 190, 470, 250);
  RunBar(200, 185, 440, 245);
  Chi(ErrorTitle, 240, 196, 11, 14);
  Chi(ErrorAsk, 210, 216, 11, 14);
  for (;;) {
    int key = dos::getch();
    if (key == 'y' || key == 'Y') {
      PutImage(180, 160, ALLBUFFERX);
      dos::_hardresume(dos::_HARDERR_RETRY);
    }
    if (key == 'n' || key == 'N') {
      CloseGraph();
      dos::_hardresume(dos::_HARDERR_ABORT);
    }
  }
}

void error_set() {
  dos::_harderr(errorint);
}
