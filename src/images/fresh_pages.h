// SPDX-License-Identifier: GPL-2.0-or-later
// Buffers whose pages are mapped before they are filled. A page fault for each of a floppy's
// 360 pages costs more than reading or decoding the image (most of all in a virtual machine);
// the kernel maps a whole range in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace images {

// Asks for the pages of [data, data + bytes) to be mapped for writing now. Only a hint.
void prefault(void* data, std::size_t bytes);
// The same for reading: pages another process wrote, in memory the two share.
void prefault_read(const void* data, std::size_t bytes);

// size zero bytes, their pages already mapped.
std::vector<std::uint8_t> fresh_bytes(std::size_t size);

}  // namespace images
