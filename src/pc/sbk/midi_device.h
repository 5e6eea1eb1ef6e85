// SPDX-License-Identifier: GPL-2.0-or-later
// A synthesizer the MIDI driver plays through: the sequencer's output, and what the driver
// asks of it when it resets, stops or starts afresh.
#pragma once

#include "pc/sbk/sequencer.h"

namespace pc::sbk {

class MidiDevice : public MidiOut {
 public:
  // Every key released (their sound dies away) and the controllers back at rest.
  virtual void notes_off() = 0;
  // Every voice silenced at once.
  virtual void sounds_off() = 0;
  // Power-on state: silent, every channel on its first program.
  virtual void reset() = 0;
};

}  // namespace pc::sbk
