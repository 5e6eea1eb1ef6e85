// SPDX-License-Identifier: GPL-2.0-or-later
// The drive pickers: the 1.44 MB source floppy and a destination hard disk with room.
#pragma once

// Leaves the chosen floppy's full-width letter in s (3 bytes at least); returns its row.
int menu_1(char* s);
// 1 with the chosen hard disk's full-width letter in s; 0 when no fixed disk has room.
int menu_2(char* s);
