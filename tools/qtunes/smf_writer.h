// SPDX-License-Identifier: GPL-2.0-or-later
// A small Standard MIDI File writer: format 1, a tempo track and one track per part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qtunes {

struct NoteEvent {
  std::uint32_t tick;
  std::uint8_t status, data1, data2;
};

struct Track {
  std::vector<NoteEvent> events;  // any order; sorted by tick when written (stable)
  std::uint32_t end_tick = 0;     // the end-of-track event
};

// The bytes of the file: division ticks per quarter note, the tempo in microseconds per
// quarter note, and the tracks after the tempo track.
std::vector<std::uint8_t> write_smf(std::uint16_t division, std::uint32_t tempo,
                                    std::vector<Track> tracks);

}  // namespace qtunes
