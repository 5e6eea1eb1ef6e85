// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped bank's bytes: Freedoom's GENMIDI lump, taken from its WAD when the program is
// built (extract_genmidi.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::sbk {

extern const std::uint8_t kDefaultFmBank[];
extern const std::size_t kDefaultFmBankBytes;

}  // namespace pc::sbk
