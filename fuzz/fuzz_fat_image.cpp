// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a disk image: list every directory, look every entry up, open and read every
// file. Faults must come back as DOS errors. The same bytes checked strictly, as an archive
// tool checks them: a root file both readers read whole has the same bytes in both.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "fat/checked_image.h"
#include "fat/format_error.h"
#include "pc/media/fat_image.h"

namespace {

constexpr int kMaxDepth = 8;
// A lookup by path reads every directory on the path, so a large directory, or sub-directories
// that lead back to their own cluster, make a full walk quadratic or exponential: no fault of
// the reader's. The walk stops once its lookups have read about this many entries.
constexpr std::uint64_t kMaxEntriesRead = 1u << 16;

struct Walk {
  pc::Medium& medium;
  std::uint64_t entries_read = 0;
};

// above: entries of the directories on the way to dir, which each lookup in it reads again.
void walk(Walk& w, const pc::DosPath& dir, std::uint64_t above, int depth) {
  pc::Medium& m = w.medium;
  std::vector<pc::DirEntry> entries;
  if (m.list(dir, &entries) != 0) return;
  const std::uint64_t path_cost = above + entries.size();
  w.entries_read += path_cost;
  pc::FreeSpace space;
  m.free_space(&space);
  for (const auto& e : entries) {
    if (e.name == "." || e.name == ".." || e.name.empty()) continue;
    w.entries_read += 4 * path_cost;  // stat, open, create and remove
    if (w.entries_read > kMaxEntriesRead) return;
    pc::DosPath path = dir;
    path.push_back(e.name);
    pc::DirEntry seen;
    m.stat(path, &seen);
    if (e.attributes & 0x10) {
      if (depth < kMaxDepth) walk(w, path, path_cost, depth + 1);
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

// The file's bytes as the emulated drive reads them; false when it cannot read them whole.
bool read_whole(pc::Medium& m, const pc::DosPath& path, std::vector<std::uint8_t>* out) {
  std::unique_ptr<pc::MediumFile> file;
  if (m.open(path, false, &file) != 0) return false;
  out->assign(file->size(), 0);
  std::uint32_t done = 0;
  return file->read(0, out->data(), file->size(), &done) == 0 && done == file->size();
}

void compare_with_check(pc::Medium& m, std::vector<std::uint8_t> bytes) {
  try {
    fat::CheckedImage image(std::move(bytes), "fuzz");
    std::set<fat::DosName> seen;
    for (const fat::RootFile& f : image.files()) {
      const fat::DosName name = fat::upper_dos(f.entry.name);
      // A lookup by name finds the first entry of that name.
      const bool first = seen.insert(name).second;
      if (!first || !f.sound) continue;
      std::vector<std::uint8_t> dos;
      if (read_whole(m, {name}, &dos) && dos != image.read(f)) __builtin_trap();
    }
  } catch (const fat::FormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  auto medium = pc::make_fat_image(bytes, "fuzz");
  Walk w{*medium};
  walk(w, {}, 0, 0);
  compare_with_check(*medium, std::move(bytes));
  return 0;
}
