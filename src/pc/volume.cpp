// SPDX-License-Identifier: GPL-2.0-or-later
// The volume knobs, set from the options at each configuration.
#include "pc/volume.h"

#include <algorithm>
#include <string>

#include "pc/machine.h"

namespace pc {
namespace {

std::string configure_volumes(const MachineOptions& options) {
  for (auto [name, value] : {std::pair{"--music-volume", options.music_volume},
                             std::pair{"--speaker-volume", options.speaker_volume}})
    if (value < 0 || value > 100)
      return std::string(name) + " " + std::to_string(value) + ": 0 to 100";
  volumes() = {options.music_volume, options.speaker_volume};
  return {};
}

// The knobs are the user's, as on a real machine: a reset of the machine leaves them.
const MachinePart volume_part("volumes", nullptr, configure_volumes);

}  // namespace

Volumes& volumes() {
  static Volumes v;
  return v;
}

float volume_gain(int volume) {
  float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
  return v * v;
}

int turn_volume(int& knob, int step) {
  knob = std::clamp(knob + step, 0, 100);
  return knob;
}

}  // namespace pc
