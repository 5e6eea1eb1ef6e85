// SPDX-License-Identifier: GPL-2.0-or-later
// Pitch and loudness for the FM chip, as integer tables made at compile time: the sound is
// then the same wherever the program is built (no library's pow or log is involved).
#pragma once

#include <cstdint>

namespace pc::sbk {

// A pitch in 64ths of a semitone from MIDI note 0 (so note 69, A 440 Hz, is 69 * 64).
inline constexpr int kPitchSteps = 64;
inline constexpr int kMaxPitch = 128 * kPitchSteps - 1;

struct FmFrequency {
  std::uint16_t fnum;  // 10 bits
  std::uint8_t block;  // 3 bits
};

// The chip's frequency number and block nearest the pitch; pitches beyond the chip's range
// (below about MIDI note 19, above about 114) come out as its lowest or highest tones.
FmFrequency frequency_of(int pitch);

// Attenuation in eighths of the chip's 0.75 dB level step for a MIDI value 0..127 (velocity,
// volume or expression): 40 log10(value / 127) dB, as General MIDI gives for all three.
// Large for 0 (silence).
int attenuation_of(int value);

}  // namespace pc::sbk
