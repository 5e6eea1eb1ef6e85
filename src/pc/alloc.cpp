// Far memory: the host's heap, with the real-mode limit on a single block.
#include "pc/alloc.h"

#include <cstdlib>

namespace dos {

namespace {
constexpr unsigned long kConventionalMemory = 640ul * 1024ul;
}  // namespace

void* farmalloc(unsigned long size) {
  if (size > kConventionalMemory) return nullptr;  // no DOS machine has more to give
  return std::malloc(size == 0 ? 1 : size);
}

void farfree(void* block) {
  std::free(block);
}

}  // namespace dos
