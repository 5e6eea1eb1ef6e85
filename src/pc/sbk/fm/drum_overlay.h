// SPDX-License-Identifier: GPL-2.0-or-later
// Percussion patches of our own for the General MIDI drum keys a bank leaves silent
// (Freedoom's GENMIDI has empty entries at 55, 56, 58 and 60-69).
#pragma once

#include "pc/sbk/fm/fm_bank.h"

namespace pc::sbk {

inline constexpr int kFirstDrumKey = 35;
inline constexpr int kLastDrumKey = 81;

// Whether a patch can make a sound at all: an empty entry, or one whose audible operators
// never rise (attack rate 0), cannot.
bool patch_sounds(const FmPatch& patch);

// Gives each drum key 35-81 whose patch cannot sound one of ours. Returns how many.
int fill_silent_drums(FmBank* bank);

}  // namespace pc::sbk
