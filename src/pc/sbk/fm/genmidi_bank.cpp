// SPDX-License-Identifier: GPL-2.0-or-later
// GENMIDI lumps (.op2 files): "#OPL_II#", then 175 instruments of 36 bytes (the 128
// programs, then the percussion keys 35-81), then their names, which are not needed.
//
//   instrument  offset  size
//               0       2     flags: 1 fixed note, 4 two voices
//               2       1     second voice's tuning, 128 = none, in 64ths of a semitone
//               3       1     the fixed note
//               4       16    first voice, 20 second voice:
//   voice       0       6     modulator: 20h, 60h, 80h, E0h, key scale (40h bits 6-7), level
//               6       1     C0h
//               7       6     carrier, as the modulator
//               13      1     unused
//               14      2     note offset, signed, little-endian
#include <cstring>

#include "messages/messages.h"
#include "pc/sbk/fm/bank_formats.h"

namespace pc::sbk {
namespace {

constexpr std::size_t kInstruments = 175;
constexpr std::size_t kInstrumentBytes = 36;
constexpr std::size_t kVoiceBytes = 16;
constexpr std::size_t kGenmidiBytes = sizeof kGenmidiMagic + kInstruments * kInstrumentBytes;
constexpr int kFirstPercussionKey = 35;
constexpr std::uint16_t kFixedNote = 0x0001;
constexpr std::uint16_t kTwoVoices = 0x0004;
// The format's notes, offsets and fixed notes alike, sit an octave above MIDI's.
constexpr std::int8_t kGenmidiOctave = 12;

FmOperator read_operator(const std::uint8_t* p) {
  FmOperator op;
  op.characteristic = p[0];
  op.attack_decay = p[1];
  op.sustain_release = p[2];
  op.waveform = p[3] & 0x07;
  op.scale_level = static_cast<std::uint8_t>((p[4] & 0xC0) | (p[5] & 0x3F));
  return op;
}

FmLayer read_voice(const std::uint8_t* p) {
  FmLayer layer;
  layer.modulator = read_operator(p);
  layer.feedback_connection = p[6] & 0x0F;
  layer.carrier = read_operator(p + 7);
  layer.note_offset = static_cast<std::int16_t>(p[14] | (p[15] << 8));
  return layer;
}

FmPatch read_instrument(const std::uint8_t* p) {
  FmPatch patch;
  std::uint16_t flags = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  patch.sounds = true;
  patch.fixed_note = (flags & kFixedNote) != 0;
  patch.two_layers = (flags & kTwoVoices) != 0;
  patch.detune = static_cast<std::int16_t>(p[2] - 128);
  patch.note = p[3] & 0x7F;
  patch.layers[0] = read_voice(p + 4);
  patch.layers[1] = read_voice(p + 4 + kVoiceBytes);
  return patch;
}

}  // namespace

bool read_genmidi(const std::uint8_t* data, std::size_t size, FmBank* bank, std::string* error) {
  if (size < sizeof kGenmidiMagic || std::memcmp(data, kGenmidiMagic, sizeof kGenmidiMagic)) {
    if (error) *error = msg::tr("not a GENMIDI bank (no #OPL_II# at its start)");
    return false;
  }
  if (size < kGenmidiBytes) {
    if (error)
      *error = msg::trf("GENMIDI bank cut short (%s bytes of %s)",
                        {std::to_string(size), std::to_string(kGenmidiBytes)});
    return false;
  }
  FmBank b;
  b.transpose = kGenmidiOctave;
  const std::uint8_t* p = data + sizeof kGenmidiMagic;
  for (std::size_t i = 0; i < kInstruments; ++i, p += kInstrumentBytes) {
    FmPatch patch = read_instrument(p);
    if (i < b.melodic.size())
      b.melodic[i] = patch;
    else
      b.percussion[kFirstPercussionKey + i - b.melodic.size()] = patch;
  }
  *bank = b;
  return true;
}

}  // namespace pc::sbk
