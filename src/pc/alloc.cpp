// SPDX-License-Identifier: GPL-2.0-or-later
// Far memory: the host's heap, with the real-mode limit on a single block, and a map of the
// live blocks so the machine knows how far the program's memory reaches.
#include "pc/alloc.h"

#include "pc/machine.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace dos {

namespace {
constexpr unsigned long kConventionalMemory = 640ul * 1024ul;

std::map<const char*, std::size_t, std::less<>>& live_blocks() {
  static std::map<const char*, std::size_t, std::less<>> blocks;
  return blocks;
}
}  // namespace

void* farmalloc(unsigned long size) {
  if (size > kConventionalMemory) return nullptr;  // no DOS machine has more to give
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block) live_blocks()[static_cast<const char*>(block)] = size;
  return block;
}

void farfree(void* block) {
  if (!block) return;
  live_blocks().erase(static_cast<const char*>(block));
  std::free(block);
}

}  // namespace dos

namespace pc {

void release_far_memory() {
  auto& blocks = dos::live_blocks();
  for (auto& [block, size] : blocks) std::free(const_cast<char*>(block));
  blocks.clear();
}

namespace {
const MachinePart far_memory_part("far memory", [] { release_far_memory(); });
}  // namespace

std::size_t far_bytes_from(const void* p) {
  if (!p) return 0;
  const auto& blocks = dos::live_blocks();
  const char* c = static_cast<const char*>(p);
  auto it = blocks.upper_bound(c);
  if (it == blocks.begin()) return 0;
  --it;
  // Compared as addresses: std::less gives a total order even across blocks.
  const char* end = it->first + it->second;
  if (!std::less<>{}(c, end)) return 0;
  return static_cast<std::size_t>(end - c);
}

}  // namespace pc
