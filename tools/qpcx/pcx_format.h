// SPDX-License-Identifier: GPL-2.0-or-later
// 16-colour PCX of four 1-bit planes, run-length coded, each plane line ceil(width/8) bytes:
// the form the program's two loaders read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qpcx {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 16>;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // colour numbers 0-15, row by row
  Palette palette{};
};

// Which colour bit the file's first plane line holds: bit 0 for the full-screen loader, bit 3
// for the placed loader (which lays the file's planes into blocks highest bit first).
enum class PlaneOrder { kLowFirst, kHighFirst };

inline constexpr int kHeaderBytes = 128;
inline constexpr int kMaxSide = 4096;
// The largest PCX file read: every byte of the largest picture coded as a run of one (two
// bytes), and the 769-byte 256-colour palette some writers append.
inline constexpr std::uint64_t kMaxFileBytes =
    kHeaderBytes + 2ull * 4 * ((kMaxSide + 7) / 8) * kMaxSide + 769;

std::string encode_pcx(const Picture& picture, PlaneOrder order);
// Decodes exactly height scan lines as the loaders do (runs cut at a scan line's end).
// Throws std::runtime_error saying what is wrong: short header, bad size, data ending early.
Picture decode_pcx(const std::string& bytes, PlaneOrder order);

}  // namespace qpcx
