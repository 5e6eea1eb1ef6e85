// SPDX-License-Identifier: GPL-2.0-or-later
// An FM instrument bank: the 128 General MIDI programs and the percussion keys as patches of
// two-operator voices, read from a GENMIDI lump (a raw .op2 file or inside a WAD) or a WOPL
// bank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pc::sbk {

// One operator's registers, as the chip takes them.
struct FmOperator {
  std::uint8_t characteristic = 0;   // 20h: tremolo, vibrato, sustain, key scaling, multiple
  std::uint8_t scale_level = 0x3F;   // 40h: key scale level (bits 6-7) and total level
  std::uint8_t attack_decay = 0;     // 60h
  std::uint8_t sustain_release = 0;  // 80h
  std::uint8_t waveform = 0;         // E0h
  bool operator==(const FmOperator&) const = default;
};

// One two-operator voice of a patch.
struct FmLayer {
  FmOperator modulator;
  FmOperator carrier;
  std::uint8_t feedback_connection = 0;  // C0h, bits 0-3
  std::int16_t note_offset = 0;          // semitones added to the key
  bool operator==(const FmLayer&) const = default;
};

struct FmPatch {
  bool sounds = false;      // false: an empty entry, its notes are not played
  bool two_layers = false;  // the second layer sounds with the first (when a voice is spare)
  bool fixed_note = false;  // plays `note` whatever key is struck
  std::uint8_t note = 0;
  std::int8_t velocity_offset = 0;
  std::int16_t detune = 0;  // the second layer's pitch, in 64ths of a semitone
  std::array<FmLayer, 2> layers{};
  bool operator==(const FmPatch&) const = default;
};

struct FmBank {
  std::array<FmPatch, 128> melodic{};     // by program
  std::array<FmPatch, 128> percussion{};  // by key, for MIDI channel 10
  std::uint8_t depth = 0;                 // BDh bits 6-7: deep vibrato and tremolo
  // Semitones from the bank's note numbers to MIDI's: a GENMIDI bank's engine plays note n
  // at the pitch of n + 12, so its patches were voiced an octave above concert pitch.
  std::int8_t transpose = 0;
  bool operator==(const FmBank&) const = default;
};

// Which of the formats the bytes are in, and the bank they hold. False with a one-line
// reason in *error when they are none of them, or cut short or damaged.
bool read_fm_bank(const std::uint8_t* data, std::size_t size, FmBank* bank, std::string* error);

// A bank file on the host. False with one line naming the file and what is wrong.
bool load_fm_bank_file(const std::string& path, FmBank* bank, std::string* error);

// The bank the program ships: the GENMIDI lump of Freedoom (BSD-3-Clause).
const std::shared_ptr<const FmBank>& default_fm_bank();

}  // namespace pc::sbk
