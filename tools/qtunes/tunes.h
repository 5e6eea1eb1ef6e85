// SPDX-License-Identifier: GPL-2.0-or-later
// The five test tunes of the demo machine, written as short note lists.
#pragma once

#include <string>
#include <vector>

namespace qtunes {

struct Part {
  int channel;  // 0-15; 9 is the percussion channel
  int program;  // General MIDI program 0-127 (ignored on channel 9)
  int velocity;
  // Space-separated notes: pitches joined by '+' (a chord) or 'r' (a rest), then ':' and the
  // length in eighth notes, which carries over to the next notes. A pitch is a name and an
  // octave (C4 is 60; # and b alter it) or a note number.
  std::string notes;
  int pan = 64;  // 0 hard left, 64 centre, 127 hard right
};

struct Recipe {
  std::string file;
  int bpm;  // quarter notes a minute
  std::vector<Part> parts;
};

const std::vector<Recipe>& recipes();

}  // namespace qtunes
