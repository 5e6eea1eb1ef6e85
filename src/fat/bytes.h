// SPDX-License-Identifier: GPL-2.0-or-later
// Little-endian fields in a byte buffer; the caller has checked the bounds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fat {

inline std::uint32_t get16(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::uint32_t>(p[at] | (p[at + 1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p, std::size_t at) {
  return get16(p, at) | (get16(p, at + 2) << 16);
}
inline void put16(std::uint8_t* p, std::size_t at, std::uint32_t v) {
  p[at] = static_cast<std::uint8_t>(v);
  p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::size_t at, std::uint32_t v) {
  put16(p, at, v & 0xFFFF);
  put16(p, at + 2, v >> 16);
}

}  // namespace fat
