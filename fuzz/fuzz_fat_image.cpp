// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a disk image: list every directory, look every entry up, open and read every
// file. Faults must come back as DOS errors.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/media/fat_image.h"

namespace {

constexpr int kMaxDepth = 8;
// Directories listed in all: sub-directories that lead back to their own cluster make a tree
// that grows sixteenfold a level, which is no fault of the reader's.
constexpr int kMaxListings = 64;

void walk(pc::Medium& m, const pc::DosPath& dir, int depth, int& listings) {
  if (++listings > kMaxListings) return;
  std::vector<pc::DirEntry> entries;
  if (m.list(dir, &entries) != 0) return;
  pc::FreeSpace space;
  m.free_space(&space);
  for (const auto& e : entries) {
    if (e.name == "." || e.name == ".." || e.name.empty()) continue;
    pc::DosPath path = dir;
    path.push_back(e.name);
    pc::DirEntry seen;
    m.stat(path, &seen);
    if (e.attributes & 0x10) {
      if (depth < kMaxDepth) walk(m, path, depth + 1, listings);
      continue;
    }
    std::unique_ptr<pc::MediumFile> file;
    if (m.open(path, false, &file) != 0) continue;
    std::vector<std::uint8_t> buffer(32768);
    std::uint32_t offset = 0, done = 0;
    while (file->read(offset, buffer.data(), 32768, &done) == 0 && done > 0) offset += done;
    file->write(0, buffer.data(), 1, &done);
    std::unique_ptr<pc::MediumFile> created;
    m.create(path, 0, true, &created);
    m.remove(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto medium = pc::make_fat_image(std::vector<std::uint8_t>(data, data + size), "fuzz");
  int listings = 0;
  walk(*medium, {}, 0, listings);
  return 0;
}
