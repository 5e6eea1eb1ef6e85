// SPDX-License-Identifier: GPL-2.0-or-later
// Our drum patches: each a two-operator voice at a fixed note, voiced by ear on the OPL2
// and the OPL3 for the hand drums, bells and shakers of General MIDI's key map.
#include "pc/sbk/fm/drum_overlay.h"

#include <cstdint>

namespace pc::sbk {
namespace {

constexpr int kAttackRateShift = 4;
constexpr int kAdditive = 0x01;

struct DrumVoice {
  int key;
  int note;  // MIDI note, concert pitch
  std::uint8_t feedback_connection;
  // 20h, 40h, 60h, 80h, E0h of the modulator, then of the carrier.
  std::uint8_t modulator[5];
  std::uint8_t carrier[5];
};

// Percussive envelopes (20h bit 5 clear): the sound dies away while the key is held.
constexpr DrumVoice kDrums[] = {
    // 55 splash cymbal: a noisy modulator (full feedback, high multiple), a long decay
    {55, 96, 0x0E, {0x0F, 0x00, 0xF4, 0x06, 0x00}, {0x01, 0x02, 0xF4, 0x06, 0x00}},
    // 56 cowbell: two inharmonic partials, short
    {56, 79, 0x04, {0x03, 0x12, 0xF8, 0x58, 0x00}, {0x01, 0x00, 0xF7, 0x58, 0x00}},
    // 58 vibraslap: a rattle from deep tremolo and vibrato on a bright tone
    {58, 72, 0x0A, {0xC5, 0x0C, 0xF3, 0x44, 0x00}, {0xC1, 0x00, 0xF3, 0x44, 0x00}},
    // 60 high bongo, 61 low bongo: a plucked tone with a little bite
    {60, 81, 0x06, {0x02, 0x1A, 0xFA, 0x7A, 0x00}, {0x01, 0x00, 0xF8, 0x78, 0x00}},
    {61, 74, 0x06, {0x02, 0x1A, 0xFA, 0x7A, 0x00}, {0x01, 0x00, 0xF7, 0x77, 0x00}},
    // 62 muted high conga (very short), 63 open high conga, 64 low conga
    {62, 76, 0x04, {0x01, 0x18, 0xFC, 0x7C, 0x00}, {0x01, 0x00, 0xFA, 0x7A, 0x00}},
    {63, 76, 0x04, {0x01, 0x18, 0xFA, 0x7A, 0x00}, {0x01, 0x00, 0xF6, 0x76, 0x00}},
    {64, 69, 0x04, {0x01, 0x18, 0xFA, 0x7A, 0x00}, {0x01, 0x00, 0xF6, 0x76, 0x00}},
    // 65 high timbale, 66 low timbale: a metallic shell, the modulator three times up
    {65, 84, 0x08, {0x03, 0x10, 0xF8, 0x68, 0x00}, {0x01, 0x00, 0xF6, 0x66, 0x00}},
    {66, 77, 0x08, {0x03, 0x10, 0xF8, 0x68, 0x00}, {0x01, 0x00, 0xF6, 0x66, 0x00}},
    // 67 high agogo, 68 low agogo: a bell, carrier and modulator at 2 and 7
    {67, 88, 0x02, {0x07, 0x14, 0xF5, 0x55, 0x00}, {0x02, 0x00, 0xF5, 0x55, 0x00}},
    {68, 83, 0x02, {0x07, 0x14, 0xF5, 0x55, 0x00}, {0x02, 0x00, 0xF5, 0x55, 0x00}},
    // 69 cabasa: a short burst of noise
    {69, 100, 0x0E, {0x0F, 0x00, 0xFA, 0x0A, 0x00}, {0x0C, 0x04, 0xF9, 0x09, 0x00}},
};

FmOperator operator_of(const std::uint8_t (&r)[5]) {
  FmOperator op;
  op.characteristic = r[0];
  op.scale_level = r[1];
  op.attack_decay = r[2];
  op.sustain_release = r[3];
  op.waveform = r[4];
  return op;
}

bool rises(const FmOperator& op) {
  return (op.attack_decay >> kAttackRateShift) != 0;
}

}  // namespace

bool patch_sounds(const FmPatch& patch) {
  if (!patch.sounds) return false;
  const FmLayer& l = patch.layers[0];
  return rises(l.carrier) || ((l.feedback_connection & kAdditive) && rises(l.modulator));
}

int fill_silent_drums(FmBank* bank) {
  int filled = 0;
  for (const DrumVoice& d : kDrums) {
    FmPatch& patch = bank->percussion[static_cast<std::size_t>(d.key)];
    if (patch_sounds(patch)) continue;
    patch = FmPatch{};
    patch.sounds = true;
    patch.fixed_note = true;
    patch.note = static_cast<std::uint8_t>(d.note - bank->transpose);
    FmLayer& l = patch.layers[0];
    l.modulator = operator_of(d.modulator);
    l.carrier = operator_of(d.carrier);
    l.feedback_connection = d.feedback_connection;
    ++filled;
  }
  return filled;
}

}  // namespace pc::sbk
