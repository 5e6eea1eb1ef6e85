// SPDX-License-Identifier: GPL-2.0-or-later
// Big5 text: the glyph tables and the character list, the lookups, full-width forms, drawing.
#pragma once

#include <cstdint>

// The glyph tables ("asc.1", "spc.1", "std.1") and the character list ("word"), loaded once
// by ReadChi and kept to the end of the run.
extern unsigned char* PicBuf1;
extern unsigned char* PicBuf2;
extern unsigned char* PicBuf3;
extern unsigned char* buf;
extern std::int32_t size1;  // bytes in buf
// Bytes in each table, so that a record is never read past a table's end.
extern std::uint32_t PicLen1;
extern std::uint32_t PicLen2;
extern std::uint32_t PicLen3;

inline constexpr int kGlyphRecordBytes = 34;
inline constexpr std::int32_t kMaxListBytes = 32767;  // walked with a signed 16-bit position

// Loads the four files from the current directory. A missing, empty or inconsistent file is
// reported on standard output and ends the program with status 2.
void ReadChi();

// Record numbers of one character in its table, as a walk of the list from its start gives
// them (the first occurrence counts); -1 when the character is not in the list.
int AscTrans(int c);
int SpcTrans(int lead, int trail);
int StdTrans(int lead, int trail);
// Rebuilds the lookup index from buf and size1. ReadChi calls it; so must anything else that
// changes the list's bytes in place.
void IndexChi();
// Entries of each class in the list: the records each table must hold.
struct ChiCounts {
  int asc, spc, std;
};
ChiCounts CountChi();

// s[0] holds an ASCII character; s becomes its full-width Big5 form and a zero byte, or
// three zero bytes for a character without one.
void hal2all(char* s);

// Draws a zero-terminated Big5/ASCII string with the pen's top-left corner at (x, y).
void Chi(const char* s, int x, int y, int ink, int background);
// Puts one 1-bit glyph of width x height pixels (record bytes from skip on) at (x, y).
void _Put_Pic(int x, int y, int width, int height, int skip, const unsigned char* record, int ink,
              int background);
