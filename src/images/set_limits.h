// SPDX-License-Identifier: GPL-2.0-or-later
// How much of an archive or an encoded image is read: the page's limits for zip sets.
#pragma once

#include <cstdint>

namespace images {

inline constexpr std::uint64_t kMaxEntries = 4096;  // three floppies of the smallest files
inline constexpr std::uint64_t kMaxEntryBytes = 16ull << 20;  // more than any floppy holds
inline constexpr std::uint64_t kMaxTotalBytes = 64ull << 20;
// An encoded image or an archive file is read whole, so it is bounded as its contents are.
inline constexpr std::uint64_t kMaxFileBytes = kMaxTotalBytes;

}  // namespace images
