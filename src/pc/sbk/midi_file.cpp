// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI File walker and reader: every field read at its offset, every length checked.
#include "pc/sbk/midi_file.h"

#include <algorithm>
#include <cmath>

namespace pc::sbk {
namespace {

constexpr std::size_t kChunkHeaderBytes = 8;     // four-letter type, 32-bit big-endian length
constexpr std::size_t kHeaderDataBytes = 6;      // format, tracks, division
constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note (120 bpm)

// Each byte is widened before its shift: as a plain int, a first byte of 80h or more would
// overflow at << 24.
std::uint32_t read_u32be(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint16_t read_u16be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
bool is_type(const std::uint8_t* p, const char* type) {
  return p[0] == type[0] && p[1] == type[1] && p[2] == type[2] && p[3] == type[3];
}

enum class Kind : std::uint8_t { kChannel, kTempo, kEnd };

// An event still timed in ticks, before tempo is applied. status and the data bytes count only for
// kChannel, tempo only for kTempo.
struct RawEvent {
  std::uint64_t tick;
  Kind kind;
  std::uint8_t status, data1, data2;
  std::uint32_t tempo;
};

// Reads the events of one track chunk's data. Returns an empty string or the reason.
class TrackReader {
 public:
  TrackReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  // Appends to out, which already holds the earlier tracks; ticks start again from 0 for each.
  // channel_events also runs on across tracks, so kMaxEvents limits the whole file. Tempo changes
  // count towards it, track ends do not.
  std::string read(std::vector<RawEvent>* out, std::size_t* channel_events) {
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (p_ < end_) {
      std::uint32_t delta;
      if (!read_vlq(&delta)) return "bad delta time";
      tick += delta;
      if (p_ >= end_) return "track ends inside an event";
      std::uint8_t status = *p_;
      if (status & 0x80) {
        ++p_;
      } else {
        // Running status: the byte is already the first data byte, so p_ stays on it. After 90 3C
        // 40, the bytes 00 3E 40 are a delta of 0 and another 90h message with data 3E 40.
        if (running == 0) return "data byte without a status";
        status = running;
      }
      if (status < 0xF0) {
        running = status;
        std::uint8_t d1 = 0, d2 = 0;
        if (!read_data(&d1)) return "bad channel message";
        std::uint8_t kind = status & 0xF0;
        // Program change (C0h) and channel pressure (D0h) carry one data byte; d2 stays 0 for
        // them.
        if (kind != 0xC0 && kind != 0xD0 && !read_data(&d2)) return "bad channel message";
        if (++*channel_events > kMaxEvents) return "too many events";
        out->push_back({tick, Kind::kChannel, status, d1, d2, 0});
      } else if (status == 0xF0 || status == 0xF7) {
        // System exclusive and meta events cancel running status, so a data byte straight after
        // one is refused above.
        running = 0;
        std::uint32_t len;
        if (!read_vlq(&len) || !skip(len)) return "bad system exclusive";
      } else if (status == 0xFF) {
        running = 0;
        if (p_ >= end_) return "bad meta event";
        std::uint8_t type = *p_++;
        std::uint32_t len;
        if (!read_vlq(&len)) return "bad meta event";
        const std::uint8_t* body = p_;
        // Must come before body is read: it proves that len bytes are there.
        if (!skip(len)) return "meta event runs past its track";
        if (type == 0x2F) {
          out->push_back({tick, Kind::kEnd, 0, 0, 0, 0});
          // Whatever follows the end-of-track event in the chunk is ignored.
          return {};
        }
        if (type == 0x51) {
          if (len != 3) return "bad tempo";
          // Big-endian microseconds per quarter note: 07 A1 20 gives 500000, which is 120 bpm.
          std::uint32_t tempo = (std::uint32_t{body[0]} << 16) | (body[1] << 8) | body[2];
          if (tempo == 0) return "tempo of zero";
          if (++*channel_events > kMaxEvents) return "too many events";
          out->push_back({tick, Kind::kTempo, 0, 0, 0, tempo});
        }
      } else {
        return "system message inside a track";
      }
    }
    // A track without its end-of-track event ends with its last event.
    out->push_back({tick, Kind::kEnd, 0, 0, 0, 0});
    return {};
  }

 private:
  // Seven bits a byte, highest first, with the top bit set on all but the last: 81 48 gives 1 *
  // 128 + 72 = 200. Four bytes hold at most 28 bits, so v cannot overflow.
  bool read_vlq(std::uint32_t* value) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ >= end_) return false;
      std::uint8_t b = *p_++;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *value = v;
        return true;
      }
    }
    return false;  // more than four bytes
  }
  bool read_data(std::uint8_t* value) {
    // A byte with its top bit set is a status, not data; it is refused and left unread.
    if (p_ >= end_ || (*p_ & 0x80)) return false;
    *value = *p_++;
    return true;
  }
  bool skip(std::uint32_t n) {
    // Compares with what is left rather than forming p_ + n, which could point beyond the buffer.
    if (static_cast<std::size_t>(end_ - p_) < n) return false;
    p_ += n;
    return true;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

}  // namespace

// Length from the header through the last counted track, or 0 if anything is cut short. Bytes
// after that track are not included, so available may be larger than the file.
std::size_t smf_length(const std::uint8_t* data, std::size_t available) {
  if (data == nullptr || available < kChunkHeaderBytes + kHeaderDataBytes) return 0;
  if (!is_type(data, "MThd")) return 0;
  std::uint32_t header_len = read_u32be(data + 4);
  if (header_len < kHeaderDataBytes || header_len > available - kChunkHeaderBytes) return 0;
  std::size_t tracks = read_u16be(data + 10);
  std::size_t pos = kChunkHeaderBytes + header_len;
  std::size_t found = 0;
  while (found < tracks) {
    // pos never exceeds available, so the subtraction cannot wrap; this test in turn keeps the one
    // for len from wrapping.
    if (available - pos < kChunkHeaderBytes) return 0;
    std::uint32_t len = read_u32be(data + pos + 4);
    if (len > available - pos - kChunkHeaderBytes) return 0;
    if (is_type(data + pos, "MTrk")) ++found;  // other chunk types are skipped, as the format says
    pos += kChunkHeaderBytes + len;
  }
  return pos;
}

bool read_tune(const std::uint8_t* data, std::size_t size, Tune* tune, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // This walk has checked every chunk up to the last track, so the track loop below can use the
  // lengths without testing them again.
  std::size_t length = smf_length(data, size);
  if (length == 0) return fail("not a complete Standard MIDI File");
  std::uint16_t format = read_u16be(data + 8);
  std::size_t tracks = read_u16be(data + 10);
  std::uint16_t division = read_u16be(data + 12);
  if (format > 2) return fail("unknown MIDI file format " + std::to_string(format));
  if (tracks == 0) return fail("no tracks");
  if (tracks > kMaxTracks) return fail("too many tracks");

  // Microseconds per tick: from the tempo for metrical time, fixed for SMPTE time.
  long double smpte_us_per_tick = 0;
  if (division & 0x8000) {
    // The high byte is the negated frame rate: E7h is -25, so 25 frames a second. With 40 ticks a
    // frame, a tick lasts 1000000 / (25 * 40) = 1000 microseconds.
    int fps = -static_cast<std::int8_t>(division >> 8);
    int per_frame = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || per_frame == 0)
      return fail("bad SMPTE division");
    // A rate of 29 stands for 30 drop-frame, which runs at 29.97 frames a second.
    long double rate = fps == 29 ? 29.97L : fps;
    smpte_us_per_tick = 1000000.0L / (rate * per_frame);
  } else if (division == 0) {
    return fail("division of zero");
  }

  std::vector<RawEvent> raw;
  std::size_t counted = 0;
  std::size_t pos = kChunkHeaderBytes + read_u32be(data + 4);
  for (std::size_t found = 0; found < tracks;) {
    std::uint32_t len = read_u32be(data + pos + 4);
    if (is_type(data + pos, "MTrk")) {
      TrackReader reader(data + pos + kChunkHeaderBytes, len);
      std::string why = reader.read(&raw, &counted);
      if (!why.empty()) return fail("track " + std::to_string(found + 1) + ": " + why);
      ++found;
    }
    pos += kChunkHeaderBytes + len;
  }
  // The tracks lie one after another in raw, and sorting merges them by time. It must be stable:
  // events on the same tick keep their track order, so a tempo change in the first track still
  // precedes later tracks' notes.
  std::stable_sort(raw.begin(), raw.end(),
                   [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });

  Tune out;
  out.events.reserve(counted);
  long double now_us = 0;
  std::uint64_t last_tick = 0;
  std::uint32_t tempo = kDefaultTempo;
  Micros end = 0;
  for (const RawEvent& e : raw) {
    std::uint64_t dt = e.tick - last_tick;
    last_tick = e.tick;
    // The time since the last event runs at the tempo in force before this one. The sum stays
    // unrounded, so errors do not build up: at 500000 and division 96 a tick is 5208.33
    // microseconds, and 96 ticks rounded singly would give 499968 instead of 500000.
    now_us += smpte_us_per_tick > 0 ? dt * smpte_us_per_tick
                                    : static_cast<long double>(dt) * tempo / division;
    if (now_us > static_cast<long double>(kMaxTuneLength)) return fail("tune longer than 4 hours");
    Micros t = static_cast<Micros>(std::llround(now_us));
    switch (e.kind) {
      case Kind::kChannel:
        out.events.push_back({t, e.status, e.data1, e.data2});
        break;
      case Kind::kTempo:
        tempo = e.tempo;
        break;
      case Kind::kEnd:
        // The tune lasts until its latest track end, so silence after the last note is kept.
        end = std::max(end, t);
        break;
    }
  }
  // The caller's tune is written only here, after every check, so a failure leaves it as it was.
  out.length = end;
  *tune = std::move(out);
  return true;
}

}  // namespace pc::sbk
