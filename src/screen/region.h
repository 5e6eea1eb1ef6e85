// SPDX-License-Identifier: GPL-2.0-or-later
// Saving a byte-aligned screen area plane by plane, straight from video memory.
#pragma once

// Block: W (bytes per plane row), H (rows), then plane 0..3, H rows of W bytes each.
// W = ceil((x2 - x1) / 8), H = y2 - y1, from byte x1 / 8 of row y1.
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
// Writes a block back with its first byte at byte x / 8 of row y.
void PutImage(int x, int y, const void* buffer);
// Selects plane 0-3 for reading and writing; returns the video segment.
unsigned vram_bank(int plane);
