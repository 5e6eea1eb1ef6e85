// SPDX-License-Identifier: GPL-2.0-or-later
// Writing Standard MIDI Files, big-endian fields and variable-length delta times.
#include "smf_writer.h"

#include <algorithm>

namespace qtunes {
namespace {

// Serialises timed events into the bytes of a Standard MIDI File. write_smf emits the header
// chunk, a tempo track, then the given tracks in order. track_body sorts events and turns absolute
// ticks into deltas; put_chunk needs the finished body because its length comes first.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
// Collects seven bits at a time, lowest first, then emits them reversed with the top bit set on
// all but the last byte: 240 becomes 81 70 in hex. Four bytes hold 28 bits, so v must stay below
// 2^28.
void put_vlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = static_cast<std::uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v && n < 4);
  while (n-- > 0) out.push_back(static_cast<std::uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}
void put_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& body) {
  out.insert(out.end(), type, type + 4);
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> track_body(Track t) {
  // Deltas are unsigned, so ticks must not go backwards. Stability keeps a program change before
  // notes pushed later at the same tick.
  std::stable_sort(t.events.begin(), t.events.end(),
                   [](const NoteEvent& a, const NoteEvent& b) { return a.tick < b.tick; });
  std::vector<std::uint8_t> body;
  std::uint32_t now = 0;
  for (const auto& e : t.events) {
    put_vlq(body, e.tick - now);
    now = e.tick;
    body.push_back(e.status);
    body.push_back(e.data1);
    std::uint8_t kind = e.status & 0xF0;
    // Program change and channel pressure carry one data byte; a second would be read as the next
    // delta.
    if (kind != 0xC0 && kind != 0xD0) body.push_back(e.data2);
  }
  // The max stops the subtraction wrapping when end_tick lies before the last event.
  put_vlq(body, std::max(t.end_tick, now) - now);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  return body;
}

}  // namespace

std::vector<std::uint8_t> write_smf(std::uint16_t division, std::uint32_t tempo,
                                    std::vector<Track> tracks) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> header;
  put_u16(header, 1);
  // The extra one counts the tempo track.
  put_u16(header, static_cast<std::uint16_t>(tracks.size() + 1));
  put_u16(header, division);
  put_chunk(out, "MThd", header);

  std::uint32_t end = 0;
  for (const auto& t : tracks) end = std::max(end, t.end_tick);
  // The tempo takes three bytes, so it must fit 24 bits: 428571 is stored as 06 8A 1B.
  std::vector<std::uint8_t> tempo_track = {0x00,
                                           0xFF,
                                           0x51,
                                           0x03,
                                           static_cast<std::uint8_t>(tempo >> 16),
                                           static_cast<std::uint8_t>(tempo >> 8),
                                           static_cast<std::uint8_t>(tempo)};
  // Ends the tempo track level with the longest track.
  put_vlq(tempo_track, end);
  tempo_track.insert(tempo_track.end(), {0xFF, 0x2F, 0x00});
  put_chunk(out, "MTrk", tempo_track);
  for (auto& t : tracks) put_chunk(out, "MTrk", track_body(std::move(t)));
  return out;
}

}  // namespace qtunes
