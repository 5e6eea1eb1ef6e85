// SPDX-License-Identifier: GPL-2.0-or-later
// Integer-to-decimal text for the dialogues.
#pragma once

// Writes value in decimal into out (12 bytes is always enough) and returns out.
char* Decimal(long value, char* out);
