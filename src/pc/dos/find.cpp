// SPDX-License-Identifier: GPL-2.0-or-later
// Find first / find next (4Eh, 4Fh) with attribute masks, over a snapshot of the directory.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/dos/critical.h"
#include "pc/dos/drive_table.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::size_t kSearchSlots = 16;

// The matches of one search, taken when it starts, so that deleting the entries found
// (as emptying a directory does) never makes the search skip one.
struct Search {
  std::uint32_t generation = 0;
  std::vector<DirEntry> matches;
};

std::array<Search, kSearchSlots> searches;
std::uint32_t next_generation = 1;
std::size_t next_slot = 0;

MachinePart find_part("directory searches", [] {
  for (auto& s : searches) s = Search{};
  next_generation = 1;
  next_slot = 0;
});

// ff_reserved: slot (1 byte), generation (4 bytes), index of the next match (4 bytes).
void store_state(dos::ffblk* b, std::size_t slot, std::uint32_t generation, std::uint32_t index) {
  std::memset(b->ff_reserved, 0, sizeof b->ff_reserved);
  b->ff_reserved[0] = static_cast<char>(slot);
  std::memcpy(b->ff_reserved + 1, &generation, 4);
  std::memcpy(b->ff_reserved + 5, &index, 4);
}

bool attributes_match(std::uint8_t entry, int mask) {
  if (entry & dos::FA_LABEL) return false;  // volume labels are never found
  const std::uint8_t restricting = dos::FA_HIDDEN | dos::FA_SYSTEM | dos::FA_DIREC;
  return (entry & restricting & ~mask) == 0;
}

int deliver(dos::ffblk* b, std::size_t slot) {
  Search& s = searches[slot];
  std::uint32_t index = 0;
  std::memcpy(&index, b->ff_reserved + 5, 4);
  if (index >= s.matches.size()) return -1;
  const DirEntry& e = s.matches[index];
  b->ff_attrib = static_cast<char>(e.attributes);
  b->ff_ftime = e.time;
  b->ff_fdate = e.date;
  b->ff_fsize = static_cast<long>(e.size);
  std::memset(b->ff_name, 0, sizeof b->ff_name);
  std::memcpy(b->ff_name, e.name.data(), std::min(e.name.size(), sizeof b->ff_name - 1));
  store_state(b, slot, s.generation, index + 1);
  return 0;
}

}  // namespace
}  // namespace pc

namespace dos {

int findfirst(const char* pattern, ffblk* block, int attributes) {
  pc::ResolvedPath r = pc::resolve_path(pattern, true);
  std::memset(block, 0, sizeof *block);
  if (r.error || r.path.empty()) return -1;
  fat::FcbName wanted = fat::to_fcb(r.path.back());
  r.path.pop_back();
  std::vector<pc::DirEntry> entries;
  std::uint16_t e = pc::run_guarded(r.drive, false, [&] {
    auto m = pc::drive_table().drive(r.drive).medium();
    return m ? m->find(r.path, wanted, &entries) : std::uint16_t{kDriveNotReady};
  });
  if (e) return -1;
  std::size_t slot = pc::next_slot;
  pc::next_slot = (pc::next_slot + 1) % pc::kSearchSlots;
  pc::Search& s = pc::searches[slot];
  s.generation = pc::next_generation++;
  s.matches.clear();
  for (auto& entry : entries)
    if (pc::attributes_match(entry.attributes, attributes) &&
        fat::fcb_matches(wanted, fat::to_fcb(entry.name)))
      s.matches.push_back(std::move(entry));
  pc::store_state(block, slot, s.generation, 0);
  return pc::deliver(block, slot);
}

int findnext(ffblk* block) {
  auto slot = static_cast<std::size_t>(static_cast<unsigned char>(block->ff_reserved[0]));
  std::uint32_t generation = 0;
  std::memcpy(&generation, block->ff_reserved + 1, 4);
  if (slot >= pc::kSearchSlots || generation == 0 || pc::searches[slot].generation != generation)
    return -1;
  return pc::deliver(block, slot);
}

}  // namespace dos
