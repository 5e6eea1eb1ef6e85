// SPDX-License-Identifier: GPL-2.0-or-later
// Drive and disk probes, and the two speaker signals of the installation.
#pragma once

// BIOS floppy number (0 = A:): its drive type (4 for 1.44 MB), or 0 when the BIOS refuses.
int CheckA(int drive);
// Floppy drives in the equipment word, 0-4.
int GetAllDisk();
// DOS drive number (1 = A:): the same number when it is a fixed disk, else 0.
int GetHD(int drive);
// DOS drive number: its free space in whole megabytes.
int GetHdSize(int drive);
// DOS drive number: its letter, n + 64.
char GetLogicName(int n);
// Rising three tones, 240 ms: the installation is complete.
void BeepFinish();
// Double beep: insert the next floppy.
void BeepWait();
