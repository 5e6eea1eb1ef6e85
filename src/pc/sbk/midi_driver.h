// SPDX-License-Identifier: GPL-2.0-or-later
// The running MIDI driver of the emulated card: the sequencer, the synthesizer and the
// status word, rendered as one audio source of the machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/sbk/blaster.h"
#include "pc/sbk/sequencer.h"
#include "pc/sbk/synthesizer.h"

namespace pc::sbk {

class MidiDriver final : public AudioSource {
 public:
  void reset();  // power-on: not started, silent, off the mixer

  // The library's state, kept here so each ctmd* call is a few lines.
  const char* settings_image = nullptr;  // the image that accepted the settings
  BlasterSettings settings;
  const char* started_image = nullptr;  // the image ctmdInit started; null when not started
  volatile std::uint16_t* status = nullptr;
  Sequencer sequencer;

  // The tune of a Standard MIDI File's bytes: read once, and handed out again while the same
  // bytes are prepared (the program restarts a tune by preparing it anew). Null when they
  // are not a tune the driver plays.
  std::shared_ptr<const Tune> tune_of(const std::uint8_t* bytes, std::size_t length);
  std::uint64_t tunes_read = 0;  // how many times a file was read into a tune
  void forget_prepared();        // the driver ends: the remembered file goes

  // Loads (once per soundfont) and returns the synthesizer; null with *error set.
  Synthesizer* synthesizer(std::string* error);
  Synthesizer* loaded_synthesizer() { return synth_.get(); }
  void attach();  // onto the mixer
  void detach();
  void set_status(std::uint16_t value) {
    if (status) *status = value;
  }

  void mix(float* out, std::size_t frames) override;

 private:
  std::unique_ptr<Synthesizer> synth_;
  bool attached_ = false;
  bool prepared_ = false;
  std::vector<std::uint8_t> prepared_bytes_;
  std::shared_ptr<const Tune> prepared_tune_;
};

MidiDriver& midi_driver();

// One line on standard error, for what the program itself cannot show (no soundfont ...).
void report_sound_problem(const std::string& line);

}  // namespace pc::sbk
