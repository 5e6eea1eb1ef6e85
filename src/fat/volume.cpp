// SPDX-License-Identifier: GPL-2.0-or-later
// FAT12/FAT16 read leniently: the FAT, cluster chains and directories.
#include "fat/volume.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "fat/boot_sector.h"
#include "fat/fat_table.h"
#include "fat/layout.h"

namespace fat {
namespace {

// Holds a disk image in memory and answers questions about its clusters and directories. The
// constructor checks the layout once and copies it into the fields; the other methods rely on
// those numbers and still check each read against the image. Directories are read by following a
// chain through the FAT, fetching each cluster and parsing its entries, except the root, which is
// one fixed run of bytes.
constexpr std::uint32_t kMaxFats = 4;

}  // namespace

Volume::Volume(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  Layout l;
  if (!read_layout(bytes_.data(), bytes_.size(), &l).empty()) return;
  if (l.boot.fat_count > kMaxFats) return;
  std::uint64_t clusters = l.clusters;
  if (clusters == 0 || clusters > kMaxFat16Clusters) return;
  // A FAT too small for the clusters counts only the clusters it can describe.
  clusters = std::min(clusters, l.fat_entries() - kFirstDataCluster);
  // Checked before the narrowing below, which would otherwise wrap to a wrong offset.
  if (l.data_start > std::numeric_limits<std::uint32_t>::max()) return;
  bytes_per_sector_ = l.boot.bytes_per_sector;
  sectors_per_cluster_ = l.boot.sectors_per_cluster;
  fat_start_ = static_cast<std::uint32_t>(l.fat_start);
  fat_bytes_ = static_cast<std::uint32_t>(l.fat_bytes);
  root_start_ = static_cast<std::uint32_t>(l.root_start);
  root_entries_ = l.boot.root_entries;
  data_start_ = static_cast<std::uint32_t>(l.data_start);
  cluster_count_ = static_cast<std::uint32_t>(clusters);
  fat_bits_ = l.fat_bits;
  // Set last, so each early return above leaves an invalid volume with zero clusters.
  valid_ = true;
}

bool Volume::read_fat(std::uint32_t cluster, std::uint32_t* value) const {
  return read_fat_entry(bytes_.data(), bytes_.size(), fat_start_, fat_bytes_, fat_bits_, cluster,
                        value);
}

bool Volume::chain(std::uint32_t first, std::vector<std::uint32_t>* out) const {
  out->clear();
  if (!valid_) return false;
  const std::uint32_t end_mark = fat_bits_ == 12 ? kFat12End : kFat16End;
  // Numbering starts at 2, so 100 clusters end at 101.
  const std::uint32_t last_cluster = cluster_count_ + 1;
  std::uint32_t c = first;
  while (true) {
    // This also stops at a free entry (0) and at FAT16's bad mark: even 65524 clusters end at
    // FFF5h, below FFF7h.
    if (c < kFirstDataCluster || c > last_cluster) return false;
    // A chain without repeats cannot hold more clusters than the volume has. On failure out keeps
    // those found so far.
    if (out->size() >= cluster_count_) return false;  // a loop
    out->push_back(c);
    std::uint32_t next = 0;
    if (!read_fat(c, &next)) return false;
    if (next >= end_mark) return true;
    c = next;
  }
}

bool Volume::read_cluster(std::uint32_t cluster, std::uint32_t offset, void* out,
                          std::uint32_t count) const {
  if (!valid_ || cluster < kFirstDataCluster || cluster > cluster_count_ + 1) return false;
  // Added in 64 bits, so a huge offset cannot wrap past the test; a read may end exactly at the
  // cluster's end.
  if (static_cast<std::uint64_t>(offset) + count > cluster_bytes()) return false;
  std::uint64_t at = data_start_ +
                     static_cast<std::uint64_t>(cluster - kFirstDataCluster) * cluster_bytes() +
                     offset;
  if (!bytes_at(at, count)) return false;  // a sector the image does not have: unreadable
  std::memcpy(out, bytes_.data() + at, count);
  return true;
}

// Appends to out and sets ended only at the end mark, so the caller starts it at false and can
// carry it from cluster to cluster.
void Volume::parse_entries(const std::uint8_t* data, std::size_t count,
                           std::vector<DirectoryEntry>* out, bool* ended) const {
  for (std::size_t i = 0; i < count; ++i) {
    DirectoryEntry e;
    switch (read_entry(data + i * kEntryBytes, &e)) {
      case EntryKind::kEnd:
        *ended = true;
        return;
      case EntryKind::kEntry:
        out->push_back(std::move(e));
        break;
      // A name DOS could never have made (a backslash, a colon, a control byte, a device)
      // is not a file: taken as one, it would lead the program's paths somewhere else.
      case EntryKind::kNotAName:
      case EntryKind::kUnused:
        break;
    }
  }
}

bool Volume::read_directory(std::uint32_t first_cluster, std::vector<DirectoryEntry>* out) const {
  out->clear();
  if (!valid_) return false;
  bool ended = false;
  if (first_cluster == 0) {
    std::uint64_t bytes = static_cast<std::uint64_t>(root_entries_) * kEntryBytes;
    if (!bytes_at(root_start_, bytes)) return false;
    parse_entries(bytes_.data() + root_start_, root_entries_, out, &ended);
    return true;
  }
  std::vector<std::uint32_t> clusters;
  // The whole chain is followed first: a broken one fails the directory even if its end mark comes
  // in an earlier cluster.
  if (!chain(first_cluster, &clusters)) return false;
  std::vector<std::uint8_t> data(cluster_bytes());
  for (std::uint32_t c : clusters) {
    // Entries of earlier clusters stay in out when this fails.
    if (!read_cluster(c, 0, data.data(), cluster_bytes())) return false;
    parse_entries(data.data(), cluster_bytes() / kEntryBytes, out, &ended);
    if (ended) break;
  }
  return true;
}

std::uint32_t Volume::free_clusters() const {
  std::uint32_t n = 0;
  for (std::uint32_t c = kFirstDataCluster; c <= cluster_count_ + 1; ++c) {
    std::uint32_t v = 1;
    // An entry that cannot be read is not counted as free.
    if (read_fat(c, &v) && v == kFreeCluster) ++n;
  }
  return n;
}

}  // namespace fat
