// SPDX-License-Identifier: GPL-2.0-or-later
// Saving and restoring screen rectangles through getimage and putimage.
#include "screen/saved_block.h"

#include "pc/alloc.h"
#include "pc/graphics.h"

void* SaveBlock(int x1, int y1, int x2, int y2) {
  void* block = dos::farmalloc(bgi::imagesize(x1, y1, x2, y2));
  if (block) bgi::getimage(x1, y1, x2, y2, block);
  return block;
}

void RestoreBlock(void* block, int x, int y) {
  if (!block) return;
  bgi::putimage(x, y, block, bgi::COPY_PUT);
  dos::farfree(block);
}
