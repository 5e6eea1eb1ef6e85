// SPDX-License-Identifier: GPL-2.0-or-later
// The length of an open DOS stream, which the glyph loader and the file services both need.
#pragma once

#include <cstdint>

#include "pc/stdio.h"

// Bytes in the stream; its position is left where it was.
std::int32_t FileSize(dos::FILE* stream);
