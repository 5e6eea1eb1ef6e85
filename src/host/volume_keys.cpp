// SPDX-License-Identifier: GPL-2.0-or-later
// Which knob each volume key turns.
#include "host/volume_keys.h"

#include "messages/messages.h"
#include "pc/volume.h"

namespace host {

std::string turn_volume_for_key(int number) {
  // Without this check the tests below would take 6 for music down and 11 for speaker down.
  if (number < 7 || number > 10) return {};
  bool music = number <= 8;
  bool up = number == 8 || number == 10;
  int& knob = music ? pc::volumes().music : pc::volumes().speaker;
  int value = pc::turn_volume(knob, up ? kVolumeStep : -kVolumeStep);
  // The notice shows what turn_volume returned, not a sum worked out here from the step.
  return music ? msg::trf("music volume %s", {std::to_string(value)})
               : msg::trf("speaker volume %s", {std::to_string(value)});
}

}  // namespace host
