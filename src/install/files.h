// SPDX-License-Identifier: GPL-2.0-or-later
// File services over DOS: create without overwriting, open, 32 KB reads and writes, close,
// select the drive, measure a stream, empty a directory, attributes. Results are handles or
// counts, or the DOS error number in their place.
#pragma once

#include <cstdint>

#include "pc/stdio.h"
#include "text/file_size.h"  // FileSize

// Bytes of the last transfer: the caller stores ReadFile's result here; WriteFile writes
// exactly this many.
extern std::uint16_t size_ax;

// The DOS error number of the last CreateOldFile, OpenFile, ReadFile or WriteFile, 0 when it
// succeeded: a handle and an error code can have the same value (5), the carry cannot.
extern int FileError;

inline constexpr int kTransferBytes = 32768;
inline constexpr int kFileExists = 80;

int CreateOldFile(const char* name, std::uint16_t attributes);
int OpenFile(const char* name, std::uint8_t mode);  // 0 read, 1 write, 2 both
int ReadFile(void* buffer, int handle);             // asks for 32768 bytes
int WriteFile(const void* buffer, int handle);      // writes size_ax bytes
void CloseFile(int handle);
void ChangeDisk(char letter);  // 'a' is A:, 'c' is C:
// Deletes every file of the directory path on the drive given as a full-width letter; the
// directory must be the current directory of the current drive. Returns -1.
int DelFile(const char* drive, const char* path);
std::uint16_t GetAttr(const char* name);
void SetAttr(const char* name);  // clears every attribute
