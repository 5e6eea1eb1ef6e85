// SPDX-License-Identifier: GPL-2.0-or-later
// How the machine's sound card is set up: what plays its MIDI, the FM bank, the soundfont
// and, optionally, the exact card (--midi-device, --fm-bank, --soundfont, --sound-card). The set-up
// outlives reset_machine, as a card in its slot does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/options.h"
#include "pc/sbk/blaster.h"

namespace pc::sbk {

struct FmBank;

// What plays the MIDI driver's music: the card's own FM chips, or a General MIDI soundfont.
enum class MidiDeviceKind : std::uint8_t { kFm, kSoundfont };

struct SoundConfig {
  MidiDeviceKind device = MidiDeviceKind::kFm;  // --midi-device
  std::string soundfont;                        // --soundfont; empty: search the usual places
  std::shared_ptr<const FmBank> fm_bank;        // --fm-bank; null: the shipped bank
  std::optional<SoundCard> card;  // --sound-card; none: any well-formed setting is accepted
};

SoundConfig& sound_config();

// Applies the options; an empty string or one line saying what is wrong.
std::string configure_sound(const MachineOptions& options);

struct SoundfontSearch {
  std::string found;               // empty when none was found
  std::vector<std::string> tried;  // every path looked at, in order
};

// The --soundfont file alone when given; else default-GM.sf2 in $XDG_DATA_HOME/soundfonts,
// $XDG_DATA_HOME/sounds/sf2, then the same two under each of $XDG_DATA_DIRS.
SoundfontSearch find_soundfont(const std::string& option);

}  // namespace pc::sbk
