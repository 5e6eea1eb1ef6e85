// SPDX-License-Identifier: GPL-2.0-or-later
// The buffered stream calls of the DOS compiler's run time, on DOS files.
#pragma once

#include <cstddef>

namespace dos {

struct FILE;  // a stream over a DOS handle

// Modes "r", "w", "a", with "+" and "b" or "t" as DOS compilers take them: text mode writes
// CR LF for LF and reads CR LF as LF.
FILE* fopen(const char* name, const char* mode);
int fclose(FILE* stream);
std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream);
std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, FILE* stream);
int fgetc(FILE* stream);
char* fgets(char* buffer, int size, FILE* stream);
int fputs(const char* text, FILE* stream);
int fseek(FILE* stream, long offset, int whence);
long ftell(FILE* stream);
int feof(FILE* stream);
inline constexpr int kEof = -1;  // EOF, SEEK_* are host macros: named apart
enum { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

// Text on the program's standard output (the console under the graphics screen).
int printf(const char* format, ...);

}  // namespace dos
