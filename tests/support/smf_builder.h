// SPDX-License-Identifier: GPL-2.0-or-later
// Building Standard MIDI Files byte by byte for tests, and placing bytes in far memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "pc/alloc.h"

namespace qtest {

using Bytes = std::vector<std::uint8_t>;

inline void put_u32be(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// A chunk: four-letter type, 32-bit big-endian length, body.
inline Bytes chunk(const char* type, const Bytes& body) {
  Bytes b(type, type + 4);
  put_u32be(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  return chunk("MThd",
               {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
}

inline Bytes track(std::initializer_list<std::uint8_t> events) {
  return chunk("MTrk", Bytes(events));
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One note of `quarters` quarter notes at 120 bpm (division 96), then the end of the track:
// a tune of quarters * 0.5 s.
inline Bytes one_note_tune(std::uint8_t quarters = 2) {
  std::uint8_t ticks = static_cast<std::uint8_t>(96 * quarters);  // fits one VLQ byte up to 1
  if (quarters == 1) {
    return concat({header(0, 1, 96), track({0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100, 0x60, 0x80, 60,
                                            0, 0x00, 0xFF, 0x2F, 0x00})});
  }
  return concat(
      {header(0, 1, 96),
       track({0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100, static_cast<std::uint8_t>(0x80 | (ticks >> 7)),
              static_cast<std::uint8_t>(ticks & 0x7F), 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00})});
}

// The bytes copied into a block of the machine's far memory, freed at the end of scope.
class FarBytes {
 public:
  explicit FarBytes(const Bytes& bytes) : size_(bytes.size()) {
    block_ = static_cast<std::uint8_t*>(dos::farmalloc(bytes.size()));
    if (!bytes.empty()) std::memcpy(block_, bytes.data(), bytes.size());
  }
  ~FarBytes() { dos::farfree(block_); }
  FarBytes(const FarBytes&) = delete;
  FarBytes& operator=(const FarBytes&) = delete;
  std::uint8_t* data() const { return block_; }
  char* chars() const { return reinterpret_cast<char*>(block_); }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* block_;
  std::size_t size_;
};

}  // namespace qtest
