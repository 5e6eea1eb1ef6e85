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
#include "pc/sbk/card_output.h"
#include "pc/sbk/midi_device.h"
#include "pc/sbk/sequencer.h"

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

  // The library read a file of this DOS name into memory at `buffer`; file_read_into gives
  // the name of the last file read to an address (empty when none of the last few was).
  void note_file_read(const void* buffer, const std::string& name);
  std::string file_read_into(const void* buffer) const;

  // The synthesizer the machine is set up with, for a driver of the card model: the card's
  // FM chips, or the soundfont (loaded once per soundfont). Null with *error set.
  MidiDevice* synthesizer(CardModel model, std::string* error);
  MidiDevice* loaded_synthesizer() { return synth_.get(); }
  void attach();  // onto the mixer
  void detach();  // off it once a stop's fade has played out
  // A stop: the sound fades out over 10 ms, then the synthesizer is silenced.
  void stop_sound();
  // A fade still playing ends now (a tune starts at once after a stop).
  void end_fade();
  void set_status(std::uint16_t value) {
    if (status) *status = value;
  }

  void mix(float* out, std::size_t frames) override;

 private:
  void leave_mixer();

  std::unique_ptr<MidiDevice> synth_;
  CardOutput output_;
  std::vector<float> rendered_;
  bool detach_after_fade_ = false;
  struct FileRead {
    const void* buffer;
    std::string name;
  };
  std::vector<FileRead> files_read_;
  std::string soundfont_;  // the soundfont synth_ holds; empty when it is the FM chips
  bool attached_ = false;
  bool prepared_ = false;
  std::vector<std::uint8_t> prepared_bytes_;
  std::shared_ptr<const Tune> prepared_tune_;
};

MidiDriver& midi_driver();

// One line on standard error, for what the program itself cannot show (no soundfont ...).
void report_sound_problem(const std::string& line);

}  // namespace pc::sbk
