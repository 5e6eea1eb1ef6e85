// SPDX-License-Identifier: GPL-2.0-or-later
// Far memory allocation of the DOS compiler's run time.
#pragma once

#include <cstddef>

namespace dos {

// A block of size bytes, or nullptr when the machine has no memory for it.
void* farmalloc(unsigned long size);
void farfree(void* block);

}  // namespace dos

namespace pc {

// Bytes from p to the end of the live far block that holds it; 0 when p lies in none. The
// machine's own parts use it to read the program's memory without running past a block.
std::size_t far_bytes_from(const void* p);

// Frees every far block still held, as DOS takes back a program's memory when it ends: the
// program may end from inside a dialogue that holds blocks (a ProgramExit, exit()). Also part
// of resetting the machine.
void release_far_memory();

}  // namespace pc
