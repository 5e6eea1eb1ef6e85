// Far memory allocation of the DOS compiler's run time.
#pragma once

namespace dos {

// A block of size bytes, or nullptr when the machine has no memory for it.
void* farmalloc(unsigned long size);
void farfree(void* block);

}  // namespace dos
