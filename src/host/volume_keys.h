// SPDX-License-Identifier: GPL-2.0-or-later
// The window's volume keys: F7 and F8 turn the music down and up, F9 and F10 the speaker, by
// tens. The program itself reads none of them (its screens take Enter, Esc, Backspace, the
// arrows and typed characters, or any key at all).
#pragma once

#include <string>

namespace host {

inline constexpr int kVolumeStep = 10;

// Turns the knob of function key `number` (7 for F7 ...); the notice to show ("music volume
// 70"), or empty when the key is not a volume key.
std::string turn_volume_for_key(int number);

}  // namespace host
