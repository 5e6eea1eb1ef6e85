// SPDX-License-Identifier: GPL-2.0-or-later
// FAT12/FAT16: the boot sector's parameters, the FAT, cluster chains and directory entries.
#include "pc/media/fat_volume.h"

#include <cstring>

#include "pc/dos.h"

namespace pc {
namespace {

// Boot sector fields (offsets of the BIOS parameter block).
constexpr std::size_t kBytesPerSector = 11, kSectorsPerCluster = 13, kReservedSectors = 14,
                      kFatCount = 16, kRootEntries = 17, kTotalSectors16 = 19, kSectorsPerFat = 22,
                      kTotalSectors32 = 32;
// Directory entry fields.
constexpr std::size_t kEntryAttributes = 11, kEntryTime = 22, kEntryDate = 24, kEntryCluster = 26,
                      kEntrySize = 28;
// All four low attribute bits must be set together for a long-name piece, so a plain volume label
// (08h) does not match and is kept.
constexpr std::uint8_t kLongNameAttributes = 0x0F;
// The number of clusters alone decides the FAT width: 4084 clusters make a FAT12 volume, 4085 a
// FAT16 one, and more than 65524 is refused.
constexpr std::uint32_t kMaxFat12Clusters = 4084, kMaxFat16Clusters = 65524;

// Little-endian, byte by byte, so p + at needs no alignment. The caller must know that both bytes
// exist.
std::uint32_t u16(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::uint32_t>(p[at] | (p[at + 1] << 8));
}
std::uint32_t u32(const std::uint8_t* p, std::size_t at) {
  return u16(p, at) | (u16(p, at + 2) << 16);
}

// The "." and ".." entries at the start of a sub-directory.
bool is_dot_entry(const FcbName& stored) {
  std::string_view name(stored.data(), stored.size());
  return name == ".          " || name == "..         ";
}

}  // namespace

// The layout is reserved sectors, FATs, root directory, then clusters. A 1.44 MB floppy has 1
// reserved sector, 2 FATs of 9 sectors and 224 root entries (14 sectors), so 33 of its 2880
// sectors come before the data and 2847 clusters of one sector remain: FAT12. An early return
// leaves valid_ false and the cluster count 0.
FatVolume::FatVolume(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  if (bytes_.size() < kBootSectorBytes) return;
  const std::uint8_t* b = bytes_.data();
  std::uint32_t bps = u16(b, kBytesPerSector);
  std::uint32_t spc = b[kSectorsPerCluster];
  std::uint32_t reserved = u16(b, kReservedSectors);
  std::uint32_t fats = b[kFatCount];
  std::uint32_t root_entries = u16(b, kRootEntries);
  std::uint32_t total = u16(b, kTotalSectors16);
  // A 16-bit total of zero means that the count is in the 32-bit field.
  if (total == 0) total = u32(b, kTotalSectors32);
  std::uint32_t spf = u16(b, kSectorsPerFat);
  if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096) return;
  // Only a power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4.
  if (spc == 0 || (spc & (spc - 1)) != 0) return;
  if (reserved == 0 || fats == 0 || fats > 4 || root_entries == 0 || spf == 0) return;
  std::uint64_t root_sectors =
      (static_cast<std::uint64_t>(root_entries) * kEntryBytes + bps - 1) / bps;
  std::uint64_t meta = reserved + static_cast<std::uint64_t>(fats) * spf + root_sectors;
  // Without this the unsigned subtraction below would wrap to a huge cluster count.
  if (total <= meta) return;
  std::uint64_t clusters = (total - meta) / spc;
  if (clusters == 0 || clusters > kMaxFat16Clusters) return;
  fat_bits_ = clusters <= kMaxFat12Clusters ? 12 : 16;
  // A FAT too small for the clusters counts only the clusters it can describe.
  std::uint64_t fat_entries = static_cast<std::uint64_t>(spf) * bps * 8 / fat_bits_;
  if (fat_entries < 3) return;
  // The first two FAT entries belong to no cluster, as numbering starts at 2.
  if (clusters > fat_entries - 2) clusters = fat_entries - 2;
  std::uint64_t data_start = meta * bps;
  // The FAT and the root lie before the data, so this one limit also keeps their offsets and sizes
  // within 32 bits.
  if (data_start > 0xFFFFFFFFull) return;
  bytes_per_sector_ = bps;
  sectors_per_cluster_ = spc;
  fat_start_ = reserved * bps;
  fat_bytes_ = spf * bps;
  root_start_ =
      static_cast<std::uint32_t>((reserved + static_cast<std::uint64_t>(fats) * spf) * bps);
  root_entries_ = root_entries;
  data_start_ = static_cast<std::uint32_t>(data_start);
  cluster_count_ = static_cast<std::uint32_t>(clusters);
  valid_ = true;
}

bool FatVolume::read_fat(std::uint32_t cluster, std::uint32_t* value) const {
  // A FAT12 entry takes a byte and a half: cluster 2 starts at byte 3, cluster 3 in the middle of
  // byte 4. Only the first FAT is consulted.
  std::uint64_t at = fat_start_ + (fat_bits_ == 12 ? cluster + cluster / 2 : cluster * 2ull);
  if (at + 2 > static_cast<std::uint64_t>(fat_start_) + fat_bytes_ || !bytes_at(at, 2))
    return false;
  std::uint32_t v = u16(bytes_.data(), static_cast<std::size_t>(at));
  // With bytes 3 to 5 holding 03 40 00, cluster 2 reads 4003h and keeps the low 12 bits (3), while
  // cluster 3 reads 0040h and keeps the high 12 (4).
  if (fat_bits_ == 12) v = (cluster & 1) ? v >> 4 : v & 0x0FFF;
  *value = v;
  return true;
}

std::uint16_t FatVolume::chain(std::uint32_t first, std::vector<std::uint32_t>* out) const {
  out->clear();
  if (!valid_) return dos::kGeneralFailure;
  const std::uint32_t end_mark = fat_bits_ == 12 ? 0x0FF8 : 0xFFF8;
  const std::uint32_t last_cluster = cluster_count_ + 1;
  std::uint32_t c = first;
  while (true) {
    // This also catches free (0) and bad (FF7h, FFF7h) entries, since the highest possible cluster
    // is 4085 on FAT12 and 65525 on FAT16.
    if (c < 2 || c > last_cluster) return dos::kGeneralFailure;
    // A chain without repeats cannot be longer than the disk has clusters, so no record of visited
    // clusters is needed.
    if (out->size() >= cluster_count_) return dos::kGeneralFailure;  // a loop
    out->push_back(c);
    std::uint32_t next = 0;
    if (!read_fat(c, &next)) return dos::kGeneralFailure;
    if (next >= end_mark) return 0;
    c = next;
  }
}

bool FatVolume::read_cluster(std::uint32_t cluster, std::uint32_t offset, void* out,
                             std::uint32_t count) const {
  if (!valid_ || cluster < 2 || cluster > cluster_count_ + 1) return false;
  // Added in 64 bits, so a large offset cannot wrap round and pass.
  if (static_cast<std::uint64_t>(offset) + count > cluster_bytes()) return false;
  std::uint64_t at =
      data_start_ + static_cast<std::uint64_t>(cluster - 2) * cluster_bytes() + offset;
  if (!bytes_at(at, count)) return false;  // a sector the image does not have: unreadable
  std::memcpy(out, bytes_.data() + at, count);
  return true;
}

// Appends to out, so a directory can be parsed cluster by cluster. *ended is only ever set, so the
// caller must clear it first.
void FatVolume::parse_entries(const std::uint8_t* data, std::size_t count,
                              std::vector<FatEntry>* out, bool* ended) const {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + i * kEntryBytes;
    if (e[0] == 0x00) {
      *ended = true;
      return;
    }
    std::uint8_t attributes = e[kEntryAttributes];
    if (e[0] == 0xE5 || (attributes & kLongNameAttributes) == kLongNameAttributes) continue;
    FcbName stored;
    for (std::size_t k = 0; k < stored.size(); ++k) stored[k] = static_cast<char>(e[k]);
    // A name DOS could never have made (a backslash, a colon, a control byte, a device) is
    // not a file: taken as one, it would lead the program's paths somewhere else.
    if (!is_dot_entry(stored) && !is_valid_entry_name(stored)) continue;
    // E5h in the first byte marks a deleted entry, so a real E5h is stored as 05h. It is put back
    // only after the checks above, which work on the stored form.
    if (e[0] == 0x05) stored[0] = static_cast<char>(0xE5);  // a name that starts with E5h
    FatEntry f;
    f.entry.name = upper_dos(from_fcb(stored));
    f.entry.attributes = attributes & 0x3F;
    f.entry.time = static_cast<std::uint16_t>(u16(e, kEntryTime));
    f.entry.date = static_cast<std::uint16_t>(u16(e, kEntryDate));
    f.entry.size = (attributes & dos::FA_DIREC) ? 0 : u32(e, kEntrySize);
    f.first_cluster = u16(e, kEntryCluster);
    out->push_back(f);
  }
}

std::uint16_t FatVolume::read_directory(std::uint32_t first_cluster,
                                        std::vector<FatEntry>* out) const {
  out->clear();
  if (!valid_) return dos::kGeneralFailure;
  bool ended = false;
  // The root is a fixed area outside the clusters and has no chain in the FAT.
  if (first_cluster == 0) {
    std::uint64_t bytes = static_cast<std::uint64_t>(root_entries_) * kEntryBytes;
    if (!bytes_at(root_start_, bytes)) return dos::kGeneralFailure;
    parse_entries(bytes_.data() + root_start_, root_entries_, out, &ended);
    return 0;
  }
  std::vector<std::uint32_t> clusters;
  if (std::uint16_t e = chain(first_cluster, &clusters)) return e;
  std::vector<std::uint8_t> data(cluster_bytes());
  for (std::uint32_t c : clusters) {
    if (!read_cluster(c, 0, data.data(), cluster_bytes())) return dos::kGeneralFailure;
    parse_entries(data.data(), cluster_bytes() / kEntryBytes, out, &ended);
    // What follows the end mark, later clusters included, may be stale and must not be parsed.
    if (ended) break;
  }
  return 0;
}

// An entry that cannot be read does not count as free. On an invalid volume the count is 0 and the
// loop does not run.
std::uint32_t FatVolume::free_clusters() const {
  std::uint32_t n = 0;
  for (std::uint32_t c = 2; c <= cluster_count_ + 1; ++c) {
    std::uint32_t v = 1;
    if (read_fat(c, &v) && v == 0) ++n;
  }
  return n;
}

}  // namespace pc
