// SPDX-License-Identifier: GPL-2.0-or-later
// The sound settings file "config.ini": the selection it encodes, its writer and its reader.
#pragma once

#include <cstdint>

#include "pc/stdio.h"

// The selection: row numbers of the card, port, interrupt and DMA tables (rows count from 1).
extern std::int16_t CardNum;    // 1 none, 2 Sound Blaster 2.0, 3 Pro, 4 Pro 2, 5 16
extern std::int16_t PortNum;    // port of models 2-4
extern std::int16_t PortNum16;  // port of model 5
extern std::int16_t IntNum;
extern std::int16_t DMANum;

// Bytes of a key's value that check1 keeps, its terminating zero included.
inline constexpr int kValueBytes = 60;
// Bytes of the file that ReadSet looks at.
inline constexpr int kSettingsBytes = 100;

// Writes "config.ini" in the current directory from the selection. 0, or -1 when the file
// cannot be created.
int WriteSet();
// Updates the selection from the stream (opened "rb" by the caller). -1 when a key is missing,
// and the selection is then untouched.
int ReadSet(dos::FILE* stream);
// Copies the value of key (six bytes) in text[0, length) into value (kValueBytes bytes): from
// after the key to the next carriage return, the last occurrence winning. 0 when the key
// occurs, -1 when not.
int check1(const char* text, int length, const char* key, char* value);
