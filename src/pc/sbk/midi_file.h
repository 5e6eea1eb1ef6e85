// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI Files: walking the chunks to find a file's length, and reading its events
// into one time-ordered list in machine time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/clock.h"

namespace pc::sbk {

// One channel message (note, controller, program, pressure, pitch bend) at its time from the
// tune's start. System exclusive and meta events other than tempo are not kept.
struct MidiEvent {
  Micros time;
  std::uint8_t status;  // 0x80..0xEF
  std::uint8_t data1;
  std::uint8_t data2;  // 0 for the one-byte messages (program, channel pressure)
};

struct Tune {
  std::vector<MidiEvent> events;  // in time order; equal times keep file order
  Micros length = 0;              // time of the last end of track (or last event)
};

// Limits that keep a hostile file from taking unbounded time or memory.
inline constexpr std::size_t kMaxTracks = 256;
inline constexpr std::size_t kMaxEvents = 1u << 20;
inline constexpr Micros kMaxTuneLength = 4ll * 3600 * 1000000;  // four hours

// Length in bytes of the Standard MIDI File at data, found by walking its header chunk and
// as many further chunks as the header announces tracks, never looking past `available`
// bytes. 0 when the bytes are not such a file or it does not fit.
std::size_t smf_length(const std::uint8_t* data, std::size_t available);

// Reads the file in data[0, size). False with a one-line reason in *error when the file is
// malformed or beyond the limits above.
bool read_tune(const std::uint8_t* data, std::size_t size, Tune* tune, std::string* error);

}  // namespace pc::sbk
