// SPDX-License-Identifier: GPL-2.0-or-later
// Saved screen blocks: a rectangle copied into far memory and put back in copy mode.
#pragma once

// The rectangle's image block, or a null address when there is no memory for it.
void* SaveBlock(int x1, int y1, int x2, int y2);
// Puts the block back with its top left corner at (x, y) and frees it; a null block is a
// no-op (the area could not be saved, so it cannot be restored).
void RestoreBlock(void* block, int x, int y);
