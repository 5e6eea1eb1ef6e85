// SPDX-License-Identifier: GPL-2.0-or-later
// General MIDI on the card's FM chips: notes to voices, patches from a bank, and the
// channel controllers (volume, expression, pan, sustain, pitch bend and its range).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/sbk/fm/fm_bank.h"
#include "pc/sbk/fm/fm_chips.h"
#include "pc/sbk/fm/fm_voices.h"
#include "pc/sbk/midi_device.h"

namespace pc::sbk {

class FmSynthesizer final : public MidiDevice {
 public:
  FmSynthesizer(FmChipSet set, std::shared_ptr<const FmBank> bank, Opl2Core opl2 = kOpl2Core);

  FmChipSet chip_set() const { return chips_.set(); }
  void record_writes(std::vector<FmRegisterWrite>* log) { chips_.record_writes(log); }
  const std::shared_ptr<const FmBank>& bank() const { return bank_; }

  void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
  void render(float* out, std::size_t frames) override;
  void notes_off() override;
  void sounds_off() override;
  void reset() override;

 private:
  struct Channel {
    std::uint8_t program = 0;
    std::uint8_t volume = 100;
    std::uint8_t expression = 127;
    std::uint8_t pan = 64;
    bool sustain = false;
    int bend = 0;             // -8192..8191
    int bend_range = 2 * 64;  // 64ths of a semitone at full bend
    int rpn = 0x3FFF;         // the registered parameter data entry changes; 3FFFh none
  };
  // What a voice plays, beside the allocator's record of it.
  struct Sounding {
    const FmLayer* layer = nullptr;
    int pitch = 0;  // before the channel's bend
    int velocity = 0;
    bool sustained = false;  // released while the pedal is down: held until it comes up
    std::uint8_t b0 = 0;     // B0h as last written, without the key bit
  };

  void note_on(int channel, int key, int velocity);
  void note_off(int channel, int key);
  void controller(int channel, int number, int value);
  void start_voice(int v, int channel, int key, int velocity, const FmPatch& patch, int layer);
  void key_off(int v);
  void cut(int v);  // silent within a few milliseconds
  void write_levels(int v);
  void write_pitch(int v, bool keyed);
  void write_outputs(int v);
  void release_sustained(int channel);
  void reset_controllers(int channel);
  template <typename F>
  void for_channel_voices(int channel, F f);
  void write(int v, int reg, int value);
  void write_operator(int v, int offset, const FmOperator& op);

  FmChips chips_;
  std::shared_ptr<const FmBank> bank_;
  FmVoiceAllocator voices_;
  std::array<Sounding, 2 * kVoicesPerBank> sounding_{};
  std::array<Channel, 16> channels_{};
};

}  // namespace pc::sbk
