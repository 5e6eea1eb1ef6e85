// SPDX-License-Identifier: GPL-2.0-or-later
// WOPL banks (versions 1 to 3). Only the first melodic and the first percussion bank are
// played: they are the General MIDI sets.
//
//   header  offset  size
//           0       11    "WOPL3-BANK" and a zero byte
//           11      2     version, little-endian
//           13      2     melodic banks, big-endian
//           15      2     percussion banks, big-endian
//           17      1     flags: 1 deep tremolo, 2 deep vibrato
//           18      1     volume model (not used: the driver has its own)
//           19            from version 2, 34 bytes of name and bank numbers for each bank;
//                         then 128 instruments for each bank, melodic banks first
//
//   instrument  offset  size
//               0       32    name
//               32      2     first voice's note offset, signed, big-endian
//               34      2     second voice's note offset
//               36      1     velocity offset, signed
//               37      1     second voice's tuning, signed, in 64ths of a semitone
//               38      1     the note a percussion key plays; 0 for its own
//               39      1     flags: 1 four operators, 2 two voices, 4 empty
//               40      2     C0h of the first and the second voice
//               42      20    four operators of 20h, 40h, 60h, 80h, E0h: first voice's
//                             carrier, its modulator, second voice's carrier, its modulator
//               62      4     from version 3, two timings (not used)
#include <cstring>

#include "pc/sbk/fm/bank_formats.h"

namespace pc::sbk {
namespace {

constexpr std::size_t kHeaderBytes = 19;
constexpr std::size_t kBankNameBytes = 34;
constexpr std::size_t kInstrumentBytesV2 = 62;
constexpr std::size_t kInstrumentBytesV3 = 66;
constexpr std::size_t kPrograms = 128;
constexpr std::uint16_t kNewestVersion = 3;
constexpr std::uint8_t kFourOperators = 0x01;
constexpr std::uint8_t kTwoVoices = 0x02;
constexpr std::uint8_t kEmpty = 0x04;
constexpr std::uint8_t kDeepTremolo = 0x01;
constexpr std::uint8_t kDeepVibrato = 0x02;

std::uint16_t u16be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

FmOperator read_operator(const std::uint8_t* p) {
  FmOperator op;
  op.characteristic = p[0];
  op.scale_level = p[1];
  op.attack_decay = p[2];
  op.sustain_release = p[3];
  op.waveform = p[4] & 0x07;
  return op;
}

FmPatch read_instrument(const std::uint8_t* p, bool percussion) {
  FmPatch patch;
  std::uint8_t flags = p[39];
  patch.sounds = (flags & kEmpty) == 0;
  // A four-operator voice is played as its two pairs side by side.
  patch.two_layers = (flags & (kFourOperators | kTwoVoices)) != 0;
  patch.velocity_offset = static_cast<std::int8_t>(p[36]);
  patch.detune = static_cast<std::int8_t>(p[37]);
  if (percussion && p[38] != 0) {
    patch.fixed_note = true;
    patch.note = p[38] & 0x7F;
  }
  for (int layer = 0; layer < 2; ++layer) {
    FmLayer& l = patch.layers[static_cast<std::size_t>(layer)];
    l.note_offset = static_cast<std::int16_t>(u16be(p + 32 + 2 * layer));
    l.feedback_connection = p[40 + layer] & 0x0F;
    l.carrier = read_operator(p + 42 + 10 * layer);
    l.modulator = read_operator(p + 47 + 10 * layer);
  }
  return patch;
}

}  // namespace

bool read_wopl(const std::uint8_t* data, std::size_t size, FmBank* bank, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (size < sizeof kWoplMagic || std::memcmp(data, kWoplMagic, sizeof kWoplMagic) != 0)
    return fail("not a WOPL bank");
  if (size < kHeaderBytes) return fail("WOPL bank cut short in its header");
  std::uint16_t version = static_cast<std::uint16_t>(data[11] | (data[12] << 8));
  if (version < 1 || version > kNewestVersion)
    return fail("WOPL version " + std::to_string(version) + " is not known (1 to 3 are)");
  std::size_t melodic_banks = u16be(data + 13), percussion_banks = u16be(data + 15);
  if (melodic_banks == 0) return fail("WOPL bank without a melodic bank");
  std::size_t banks = melodic_banks + percussion_banks;
  std::size_t entry = version >= 3 ? kInstrumentBytesV3 : kInstrumentBytesV2;
  std::size_t first = kHeaderBytes + (version >= 2 ? banks * kBankNameBytes : 0);
  std::size_t needed = first + banks * kPrograms * entry;
  if (size < needed)
    return fail("WOPL bank cut short (" + std::to_string(size) + " bytes of " +
                std::to_string(needed) + ")");
  FmBank b;
  std::uint8_t flags = data[17];
  b.depth = static_cast<std::uint8_t>(((flags & kDeepTremolo) ? 0x80 : 0) |
                                      ((flags & kDeepVibrato) ? 0x40 : 0));
  const std::uint8_t* melodic = data + first;
  const std::uint8_t* percussion = melodic + melodic_banks * kPrograms * entry;
  for (std::size_t i = 0; i < kPrograms; ++i) {
    b.melodic[i] = read_instrument(melodic + i * entry, false);
    if (percussion_banks > 0) b.percussion[i] = read_instrument(percussion + i * entry, true);
  }
  *bank = b;
  return true;
}

}  // namespace pc::sbk
