// SPDX-License-Identifier: GPL-2.0-or-later
// The General MIDI synthesizer behind the emulated card: FluidSynth with a soundfont,
// rendered on demand in machine time (no audio driver, no thread of its own). The library is
// opened at the first open(), so a run that plays no soundfont never maps it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/sbk/midi_device.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace pc::sbk {

struct FluidCalls;

class Synthesizer final : public MidiDevice {
 public:
  // Loads the soundfont; nullptr with a one-line reason in *error when it cannot. Without
  // FluidSynth's library the run ends: ProgramExit with status 2 and the package to install.
  static std::unique_ptr<Synthesizer> open(const std::string& soundfont, std::string* error);
  ~Synthesizer() override;
  Synthesizer(const Synthesizer&) = delete;
  Synthesizer& operator=(const Synthesizer&) = delete;

  const std::string& soundfont() const { return soundfont_; }

  void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
  void render(float* out, std::size_t frames) override;

  void notes_off() override;
  void sounds_off() override;
  void reset() override;

 private:
  Synthesizer() = default;

  const FluidCalls* fluid_ = nullptr;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  std::string soundfont_;
  std::vector<float> buffer_;
};

}  // namespace pc::sbk
