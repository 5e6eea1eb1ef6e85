// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's two volume knobs, 0-100: the sound card's music and the PC speaker
// (--music-volume, --speaker-volume; the window's keys turn them while it runs).
#pragma once

namespace pc {

struct Volumes {
  int music = 100;
  int speaker = 100;
};

Volumes& volumes();

// The amplitude of a volume: squared, so that equal steps sound about equally far apart
// (50 is 12 dB below 100, 0 is silence).
float volume_gain(int volume);

// Turns one knob by `step` (clamped to 0-100); returns the new value.
int turn_volume(int& knob, int step);

}  // namespace pc
