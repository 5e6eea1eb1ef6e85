// SPDX-License-Identifier: GPL-2.0-or-later
// The glyph tables and the character list, shared by the lookups and the drawing.
#include "text/chi.h"

unsigned char* PicBuf1 = nullptr;
unsigned char* PicBuf2 = nullptr;
unsigned char* PicBuf3 = nullptr;
unsigned char* buf = nullptr;
std::int32_t size1 = 0;
std::uint32_t PicLen1 = 0;
std::uint32_t PicLen2 = 0;
std::uint32_t PicLen3 = 0;
