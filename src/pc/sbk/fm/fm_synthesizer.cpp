// SPDX-License-Identifier: GPL-2.0-or-later
// MIDI messages into chip registers.
#include "pc/sbk/fm/fm_synthesizer.h"

#include <algorithm>
#include <utility>

#include "pc/sbk/fm/fm_tables.h"

namespace pc::sbk {
namespace {

// Turns MIDI messages into FM register writes. send() splits a message by status: note-on picks a
// patch, asks the allocator for voices and loads each through start_voice(), while controllers and
// bend rewrite registers of voices the channel already has. voices_ records which channel and key
// own a voice, sounding_ what it plays, and channels_ the controller state; the write_ methods
// combine them. Voice numbers run across both chips, so v / 9 is the chip or register bank and v %
// 9 the channel in it.
constexpr int kPercussionChannel = 9;
constexpr int kKeyOn = 0x20;
constexpr int kAdditive = 0x01;  // C0h: both operators sound
constexpr int kLeftOut = 0x10;   // C0h, OPL3 mode
constexpr int kRightOut = 0x20;
constexpr int kMaxLevel = 0x3F;  // 40h: the quietest
constexpr int kFastRelease = 0x0F;
// Pan values up to kLeftBelow - 1 are hard left, from kRightFrom hard right, between both.
constexpr int kLeftBelow = 43;
constexpr int kRightFrom = 85;

// The first (modulator) operator of each of a bank's nine voices; its carrier is 3 further.
constexpr int kOperatorOf[kVoicesPerBank] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

enum class Side { kLeft, kBoth, kRight };

Side side_of(int pan) {
  return pan < kLeftBelow ? Side::kLeft : pan >= kRightFrom ? Side::kRight : Side::kBoth;
}

}  // namespace

// voices_ takes its size from chips_, so chips_ must stay declared before it. The bank must not be
// null, since reset() reads its depth.
FmSynthesizer::FmSynthesizer(FmChipSet set, std::shared_ptr<const FmBank> bank, Opl2Core opl2)
    : chips_(set, opl2), bank_(std::move(bank)), voices_(chips_.voices()) {
  reset();
}

void FmSynthesizer::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80:
      note_off(channel, data1 & 0x7F);
      break;
    case 0x90:
      // MIDI treats a note-on with velocity 0 as a note-off.
      if (data2 == 0)
        note_off(channel, data1 & 0x7F);
      else
        note_on(channel, data1 & 0x7F, data2 & 0x7F);
      break;
    case 0xB0:
      controller(channel, data1 & 0x7F, data2 & 0x7F);
      break;
    case 0xC0:
      // Only later notes use the new program; sounding voices keep the layer they started with.
      channels_[static_cast<std::size_t>(channel)].program = data1 & 0x7F;
      break;
    case 0xE0: {
      // Two 7-bit halves, low first, centred on zero: 00h 40h gives 0, 7Fh 7Fh gives 8191.
      channels_[static_cast<std::size_t>(channel)].bend =
          ((data1 & 0x7F) | ((data2 & 0x7F) << 7)) - 8192;
      // Released voices still fading are bent too; passing their own keyed state avoids striking
      // them again.
      for_channel_voices(channel, [&](int v) { write_pitch(v, voices_[v].keyed); });
      break;
    }
    default:  // key and channel pressure: the chip has no use for them
      break;
  }
}

void FmSynthesizer::render(float* out, std::size_t frames) {
  chips_.render(out, frames);
}

void FmSynthesizer::note_on(int channel, int key, int velocity) {
  const FmPatch& patch = channel == kPercussionChannel
                             ? bank_->percussion[static_cast<std::size_t>(key)]
                             : bank_->melodic[channels_[static_cast<std::size_t>(channel)].program];
  // The same key struck again starts afresh; its old sound is released.
  for_channel_voices(channel, [&](int v) {
    if (voices_[v].keyed && voices_[v].key == key) key_off(v);
  });
  // Tested after the release above, so striking an empty entry still ends the key's old note.
  if (!patch.sounds) return;
  // The voices a note may take: a chip's nine, both chips' (one voice on each), or all.
  std::pair<int, int> pools[2] = {{0, chips_.voices()}, {0, 0}};
  int pool_count = 1;
  // With one chip per side, pan is the choice of chip, and a centred note needs a voice on each.
  if (chips_.set() == FmChipSet::kTwoOpl2) {
    Side side = side_of(channels_[static_cast<std::size_t>(channel)].pan);
    if (side == Side::kLeft) pools[0] = {0, kVoicesPerBank};
    if (side == Side::kRight) pools[0] = {kVoicesPerBank, 2 * kVoicesPerBank};
    if (side == Side::kBoth) {
      pools[0] = {0, kVoicesPerBank};
      pools[1] = {kVoicesPerBank, 2 * kVoicesPerBank};
      pool_count = 2;
    }
  }
  // The first layer gets its voices on every side before the second asks. The second may not take
  // a held voice, so it is dropped when choose() gives -1. A centred two-layer note on two OPL2s
  // wants four voices.
  for (int layer = 0; layer < (patch.two_layers ? 2 : 1); ++layer) {
    for (int p = 0; p < pool_count; ++p) {
      int v = voices_.choose(pools[p].first, pools[p].second, layer == 1);
      if (v >= 0) start_voice(v, channel, key, velocity, patch, layer);
    }
  }
}

void FmSynthesizer::start_voice(int v, int channel, int key, int velocity, const FmPatch& patch,
                                int layer) {
  // The chip starts an envelope when the key bit goes from 0 to 1, so the bit must be cleared
  // before the new note sets it.
  if (voices_[v].keyed) {
    // Taken over: the note it held stops sounding on it.
    write(v, 0xB0 + v % kVoicesPerBank, sounding_[static_cast<std::size_t>(v)].b0);
    voices_.release(v);
  }
  const FmLayer& l = patch.layers[static_cast<std::size_t>(layer)];
  // With a transpose of 12, key 60 and offset -12 play note 60. A fixed note ignores key and
  // offset but is still transposed.
  int note = (patch.fixed_note ? patch.note : key + l.note_offset) + bank_->transpose;
  Sounding& s = sounding_[static_cast<std::size_t>(v)];
  // Points into the bank, which bank_ keeps alive.
  s.layer = &l;
  s.pitch = note * kPitchSteps + (layer == 1 ? patch.detune : 0);
  // The floor is 1 because 0 would be attenuated to silence.
  s.velocity = std::clamp(velocity + patch.velocity_offset, 1, 127);
  s.sustained = false;
  // Must precede the writes below, which find the channel's controllers through voices_[v].
  voices_.hold(v, channel, key, layer == 1);
  int op = kOperatorOf[v % kVoicesPerBank];
  write_operator(v, op, l.modulator);
  write_operator(v, op + 3, l.carrier);
  write_levels(v);
  write_outputs(v);
  // Key-on comes last, so the attack begins with the new patch's registers in place.
  write_pitch(v, true);
}

// Releases both layers and both sides of a note, as they share its key. Under the pedal a voice
// stays keyed and is only marked.
void FmSynthesizer::note_off(int channel, int key) {
  bool pedal = channels_[static_cast<std::size_t>(channel)].sustain;
  for_channel_voices(channel, [&](int v) {
    if (!voices_[v].keyed || voices_[v].key != key) return;
    if (pedal)
      sounding_[static_cast<std::size_t>(v)].sustained = true;
    else
      key_off(v);
  });
}

void FmSynthesizer::key_off(int v) {
  if (!voices_[v].keyed) return;
  // B0h also holds the block and high frequency bits, so they are repeated to let the release fade
  // at the same pitch.
  write(v, 0xB0 + v % kVoicesPerBank, sounding_[static_cast<std::size_t>(v)].b0);
  sounding_[static_cast<std::size_t>(v)].sustained = false;
  voices_.release(v);
}

// Also quiets voices already released: their level and release rate are changed before key_off()
// returns early. A null layer means nothing was started since the last sounds_off().
void FmSynthesizer::cut(int v) {
  const FmLayer* l = sounding_[static_cast<std::size_t>(v)].layer;
  if (!l) return;
  int op = kOperatorOf[v % kVoicesPerBank];
  for (int o : {op, op + 3}) {
    write(v, 0x40 + o, kMaxLevel);
    write(v, 0x80 + o, kFastRelease);
  }
  key_off(v);
}

void FmSynthesizer::controller(int channel, int number, int value) {
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  switch (number) {
    case 6:  // data entry: semitones of the bend range
      // Replaces the whole semitones and keeps the fine part: 2 gives 128.
      if (c.rpn == 0) c.bend_range = value * kPitchSteps + (c.bend_range % kPitchSteps);
      break;
    case 38:  // its fine part: cents
      if (c.rpn == 0)
        c.bend_range = (c.bend_range / kPitchSteps) * kPitchSteps + value * kPitchSteps / 100;
      break;
    case 7:
    case 11:
      (number == 7 ? c.volume : c.expression) = static_cast<std::uint8_t>(value);
      for_channel_voices(channel, [&](int v) { write_levels(v); });
      break;
    case 10:
      c.pan = static_cast<std::uint8_t>(value);
      // On two OPL2s a sounding voice stays on its chip, so there pan only steers later notes.
      for_channel_voices(channel, [&](int v) { write_outputs(v); });
      break;
    case 64:
      c.sustain = value >= 64;
      if (!c.sustain) release_sustained(channel);
      break;
    case 100:
      // Controllers 100 and 101 set the low and high 7 bits. Both at 0 select the bend range, the
      // one parameter data entry changes here.
      c.rpn = (c.rpn & 0x3F80) | value;
      break;
    case 101:
      c.rpn = (c.rpn & 0x7F) | (value << 7);
      break;
    case 120:  // all sound off
      for_channel_voices(channel, [&](int v) { cut(v); });
      break;
    case 121:
      reset_controllers(channel);
      break;
    case 123:  // all notes off, and the mode messages that imply it
    case 124:
    case 125:
    case 126:
    case 127:
      for_channel_voices(channel, [&](int v) {
        // Goes through note_off() so that a pressed pedal still holds the notes.
        if (voices_[v].keyed) note_off(channel, voices_[v].key);
      });
      break;
    default:
      break;
  }
}

void FmSynthesizer::release_sustained(int channel) {
  for_channel_voices(channel, [&](int v) {
    if (sounding_[static_cast<std::size_t>(v)].sustained) key_off(v);
  });
}

// Program, volume, pan and bend range are kept.
void FmSynthesizer::reset_controllers(int channel) {
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  c.expression = 127;
  c.sustain = false;
  c.bend = 0;
  c.rpn = 0x3FFF;
  release_sustained(channel);
  for_channel_voices(channel, [&](int v) {
    write_levels(v);
    write_pitch(v, voices_[v].keyed);
  });
}

void FmSynthesizer::notes_off() {
  for (int ch = 0; ch < 16; ++ch) {
    // Uses key_off() directly, so the pedal holds nothing back.
    for_channel_voices(ch, [&](int v) { key_off(v); });
    reset_controllers(ch);
  }
}

// Chips, allocator and sounding_ are cleared together, as a used voice must have a layer. Channel
// settings survive.
void FmSynthesizer::sounds_off() {
  chips_.reset(bank_->depth);
  voices_.clear();
  sounding_ = {};
}

void FmSynthesizer::reset() {
  sounds_off();
  channels_ = {};
}

template <typename F>
void FmSynthesizer::for_channel_voices(int channel, F f) {
  // Includes released voices, which may still be fading; callbacks that want only held ones check
  // keyed.
  for (int v = 0; v < voices_.size(); ++v)
    if (voices_[v].used && voices_[v].channel == channel) f(v);
}

void FmSynthesizer::write_levels(int v) {
  const Sounding& s = sounding_[static_cast<std::size_t>(v)];
  const Channel& c = channels_[voices_[v].channel];
  int eighths =
      attenuation_of(s.velocity) + attenuation_of(c.volume) + attenuation_of(c.expression);
  // Summed in eighths and rounded once. Volume 100 with the other two at 127 gives 44 eighths, so
  // 6 steps or 4.5 dB.
  int steps = (eighths + 4) / 8;
  auto level = [&](const FmOperator& op) {
    // Capped so the sum cannot spill into the key scale bits.
    int total = std::min(kMaxLevel, (op.scale_level & kMaxLevel) + steps);
    return (op.scale_level & 0xC0) | total;
  };
  int op = kOperatorOf[v % kVoicesPerBank];
  const FmLayer& l = *s.layer;
  // The modulator's level shapes the timbre; it is loudness only when both operators sound.
  write(v, 0x40 + op,
        (l.feedback_connection & kAdditive) ? level(l.modulator) : l.modulator.scale_level);
  write(v, 0x43 + op, level(l.carrier));
}

void FmSynthesizer::write_pitch(int v, bool keyed) {
  Sounding& s = sounding_[static_cast<std::size_t>(v)];
  const Channel& c = channels_[voices_[v].channel];
  // At the default range of 128, a bend of 4096 adds 64, one semitone.
  int bend = c.bend * c.bend_range / 8192;
  FmFrequency f = frequency_of(s.pitch + bend);
  // Kept without the key bit for key_off(). Note 69 is block 4, number 580 (244h): b0 is 12h, A0h
  // gets 44h and a keyed B0h 32h.
  s.b0 = static_cast<std::uint8_t>((f.block << 2) | (f.fnum >> 8));
  write(v, 0xA0 + v % kVoicesPerBank, f.fnum & 0xFF);
  write(v, 0xB0 + v % kVoicesPerBank, s.b0 | (keyed ? kKeyOn : 0));
}

void FmSynthesizer::write_outputs(int v) {
  const FmLayer& l = *sounding_[static_cast<std::size_t>(v)].layer;
  int outputs = 0;
  // In OPL3 mode a channel with neither output bit set is silent; OPL2 has no such bits.
  if (chips_.set() == FmChipSet::kOpl3) {
    Side side = side_of(channels_[voices_[v].channel].pan);
    outputs = side == Side::kLeft    ? kLeftOut
              : side == Side::kRight ? kRightOut
                                     : kLeftOut | kRightOut;
  }
  write(v, 0xC0 + v % kVoicesPerBank, (l.feedback_connection & 0x0F) | outputs);
}

// Leaves out 40h, which write_levels() computes from the channel's controllers.
void FmSynthesizer::write_operator(int v, int offset, const FmOperator& op) {
  write(v, 0x20 + offset, op.characteristic);
  write(v, 0x60 + offset, op.attack_decay);
  write(v, 0x80 + offset, op.sustain_release);
  write(v, 0xE0 + offset, op.waveform);
}

// Voice 12 goes to chip 1; callers have already added its channel, 3, to the register.
void FmSynthesizer::write(int v, int reg, int value) {
  chips_.write(v / kVoicesPerBank, reg, value);
}

}  // namespace pc::sbk
