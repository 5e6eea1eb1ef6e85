// SPDX-License-Identifier: GPL-2.0-or-later
// The two PCX loaders: the full-screen title picture and the placed installation picture.
#pragma once

#include <cstdint>

inline constexpr int kPcxHeaderBytes = 128;
inline constexpr unsigned kPcxReadBuffer = 30720;
inline constexpr int kPcxLineBuffer = 330;

// The full-screen loader's state, meaningful during one call.
extern unsigned char ps[kPcxHeaderBytes];  // the header record
extern int GLenX;                          // bytes of one plane line
extern unsigned char* fbf;                 // the read buffer
extern unsigned fbfp;                      // next position in it; kPcxReadBuffer: empty

// Shows the picture from screen row y, column 0 (x is not used), writing the planes directly,
// then sets colours 0-15 from the header's palette.
void Showpcx1(int x, int y, const char* name);
// Draws the picture with its top left corner at (x, y) one row block at a time; the palette
// stays as it is.
void Showpcx3(int x, int y, const char* name);

// Colour i shows palette entry i of 48 bytes of 8-bit red, green, blue.
void al_pallet_set_all(const unsigned char* palette);
// Writes one decoded scan line (four plane lines of GLenX bytes) to screen row `row`.
void Put1(int row, const unsigned char* line);

// The DOS file calls under the full-screen loader.
unsigned FFileOpen(const char* name, int mode);                     // handle, or 0 on failure
unsigned FFileRead(unsigned handle, void* buffer, unsigned count);  // bytes read, 0 on error
long FFileSeek(unsigned handle, int whence, long offset);           // new position
void FFileClose(unsigned handle);
// The next data byte, refilling the read buffer when it is empty; -1 once the file is spent.
int Fgetc(unsigned handle);
