// SPDX-License-Identifier: GPL-2.0-or-later
// Checking an image's geometry, FAT copies, root directory and root files' chains.
#include "fat/checked_image.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "fat/boot_sector.h"
#include "fat/fat_table.h"
#include "fat/format_error.h"
#include "fat/layout.h"
#include "fat/shown_name.h"

namespace fat {
namespace {

// Checks a FAT disk image held in memory and hands out the bytes of its root files. The
// constructor does all the checking in one pass: geometry first, then the root directory, the FAT
// copies and the cluster chains, each step relying on what the one before it stored. What makes
// the image unusable throws; other findings are collected as faults, and a file loses its sound
// flag only when its own bytes are in doubt. Reading a file later just walks the chain recorded
// then, without looking at a FAT again.
std::string hex_byte(unsigned c) {
  char t[8];
  std::snprintf(t, sizeof t, "%02Xh", c & 0xFF);
  return t;
}

// A stored name as "BASE.EXT", byte for byte.
std::string stored_name(const FcbName& fcb) {
  // Bytes 0-7 are the base and 8-10 the extension. Only trailing padding is dropped, so "README
  // TXT" gives "README.TXT" while a space in the middle stays visible in the message.
  std::string base(fcb.begin(), fcb.begin() + 8), ext(fcb.begin() + 8, fcb.end());
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

// Why DOS could not have stored this name (called only for one that fails the rule).
std::string why_not_a_name(const FcbName& fcb) {
  if (fcb[0] == ' ') return "a name that starts with a space";
  for (int part = 0; part < 2; ++part) {
    int at = part ? 8 : 0, len = part ? 3 : 8;
    bool padding = false;
    for (int i = at; i < at + len; ++i) {
      auto c = static_cast<unsigned char>(fcb[i]);
      // Only the very first byte may be this mark: it stands for a real E5h, which in a directory
      // would mean a deleted entry.
      if (i == 0 && c == kStoredE5) continue;
      if (c == ' ') {
        // Spaces are legal only as padding up to the end of a part, so "AB C" is caught when C
        // follows the space.
        padding = true;
      } else if (padding) {
        return "a space inside its name";
      } else if (c < 0x80 && !is_name_char(static_cast<char>(c))) {
        return "byte " + hex_byte(c) + ", which DOS never accepts in a name";
      }
    }
  }
  // Reached by elimination, when no single byte explains the refusal. A "." entry does not get
  // here: its dot is reported above as byte 2Eh.
  return "the name of a DOS device";
}

}  // namespace

CheckedImage::CheckedImage(std::vector<std::uint8_t> bytes, std::string where)
    : bytes_(std::move(bytes)), where_(std::move(where)) {
  auto bad = [&](const std::string& what) { throw FormatError(where_ + ": " + what); };
  Layout l;
  if (std::string why = read_layout(bytes_.data(), bytes_.size(), &l); !why.empty()) bad(why);
  bytes_per_sector_ = l.boot.bytes_per_sector;
  sectors_per_cluster_ = l.boot.sectors_per_cluster;
  fats_ = l.boot.fat_count;
  // This must come before the root directory and the FATs are read, since those steps index the
  // image without bounds checks of their own.
  if (bytes_.size() < l.data_start)
    bad("cut short at " + std::to_string(bytes_.size()) + " of its " +
        std::to_string(l.total_bytes) + " bytes, before the end of its root directory");
  // A wrong total size is only a fault, as the files may still be whole; follow_chains() tests
  // each cluster it needs against the real end.
  if (bytes_.size() != l.total_bytes)
    faults_.push_back({"", std::string(bytes_.size() < l.total_bytes ? "shorter" : "longer") +
                               " than its geometry: " + std::to_string(bytes_.size()) +
                               " bytes, its boot sector gives " + std::to_string(l.total_bytes)});
  // Tested before the count is narrowed to 32 bits.
  if (l.clusters > kMaxFat16Clusters) bad("a FAT32 image; only FAT12 and FAT16 are read");
  clusters_ = static_cast<std::uint32_t>(l.clusters);
  fat_bits_ = l.fat_bits;
  fat_bytes_ = l.fat_bytes;
  // Cluster numbers start at 2, so the FAT needs two entries more than there are clusters. FAT12
  // packs an entry in a byte and a half, rounded up: 2847 clusters need 2849 entries, (2849 * 3 +
  // 1) / 2 = 4274 bytes.
  const std::uint64_t entries = clusters_ + std::uint64_t{kFirstDataCluster};
  const std::uint64_t fat_need = fat_bits_ == 16 ? entries * 2 : (entries * 3 + 1) / 2;
  if (fat_need > fat_bytes_) bad("its FAT is smaller than its disk");
  fat_start_ = l.fat_start;
  data_start_sector_ = l.data_start_sector;
  // The order matters: follow_chains() needs the files found here and the fats_differ_ flag from
  // check_fat_copies().
  read_root(l.root_start, l.boot.root_entries);
  check_fat_copies();
  follow_chains();
}

void CheckedImage::read_root(std::uint64_t root_start, std::uint32_t root_entries) {
  for (std::uint32_t i = 0; i < root_entries; ++i) {
    DirectoryEntry e;
    EntryKind kind = read_entry(bytes_.data() + root_start + i * std::uint64_t{kEntryBytes}, &e);
    if (kind == EntryKind::kEnd) break;
    if (kind == EntryKind::kUnused) continue;
    // Skipped before the name is judged, so an odd name on a directory or label raises no fault.
    if (e.attributes & (kDirectory | kLabel)) continue;
    // Hidden from the installer as from DOS: such an entry is not a file. A "." or ".."
    // outside a sub-directory is no name either.
    if (kind == EntryKind::kNotAName || e.is_dot()) {
      faults_.push_back({stored_name(e.stored), "root entry " + std::to_string(i) + " holds " +
                                                    why_not_a_name(e.stored) +
                                                    "; it is not a file and the installer does "
                                                    "not see it"});
      continue;
    }
    // Starts out sound with an empty chain; follow_chains() settles both.
    files_.push_back({std::move(e), {}, true});
  }
}

std::uint32_t CheckedImage::fat_entry(std::uint32_t copy, std::uint32_t cluster) const {
  // The constructor made sure every FAT covers every cluster and lies inside the image.
  std::uint32_t v = kFreeCluster;
  read_fat_entry(bytes_.data(), bytes_.size(), fat_start_ + copy * fat_bytes_, fat_bytes_,
                 fat_bits_, cluster, &v);
  return v;
}

void CheckedImage::check_fat_copies() {
  for (std::uint32_t f = 1; f < fats_; ++f) {
    auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(fat_start_);
    auto copy = first + static_cast<std::ptrdiff_t>(f * fat_bytes_);
    auto end = first + static_cast<std::ptrdiff_t>(fat_bytes_);
    auto [a, b] = std::mismatch(first, end, copy);
    if (a == end) continue;
    fats_differ_ = true;
    std::size_t differing = 0;
    // The mismatch above gives only the first difference, so the whole copy is compared again to
    // count them all.
    for (std::uint64_t k = 0; k < fat_bytes_; ++k) differing += first[k] != copy[k];
    faults_.push_back({"", "FAT " + std::to_string(f + 1) + " differs from FAT 1 in " +
                               std::to_string(differing) + " bytes, the first at byte " +
                               std::to_string(a - first) + " of the FAT"});
  }
}

// The cluster must be at least 2, or the unsigned subtraction wraps. With data from sector 33 and
// one 512-byte sector per cluster, cluster 5 lies at (33 + 3) * 512 = 18432.
std::uint64_t CheckedImage::cluster_offset(std::uint32_t cluster) const {
  return (data_start_sector_ + std::uint64_t{cluster - kFirstDataCluster} * sectors_per_cluster_) *
         bytes_per_sector_;
}

// Files are followed in directory order, and the two owner maps live across all of them, so a
// crossing is noticed when the later file reaches the shared cluster.
void CheckedImage::follow_chains() {
  const std::uint32_t cluster_bytes = bytes_per_sector_ * sectors_per_cluster_;
  const std::uint32_t bad_mark = fat_bits_ == 16 ? kFat16Bad : kFat12Bad;
  std::map<std::uint32_t, std::size_t> owner;       // cluster -> file
  std::map<std::uint32_t, std::size_t> tail_owner;  // the same past the files' sizes
  for (std::size_t n = 0; n < files_.size(); ++n) {
    RootFile& f = files_[n];
    const std::string& name = f.entry.name;
    const std::uint32_t size = f.entry.size;
    auto fault = [&](const std::string& text) {
      faults_.push_back({name, text});
      f.sound = false;
    };
    // Rounded up: 1025 bytes in 512-byte clusters need 3. An empty file needs none and skips the
    // loop below.
    const std::uint64_t needed = (std::uint64_t{size} + cluster_bytes - 1) / cluster_bytes;
    std::uint32_t cluster = f.entry.first_cluster;
    std::vector<std::uint32_t> seen;
    for (std::uint64_t i = 0; i < needed; ++i) {
      std::string at =
          " after " + std::to_string(i) + " of its " + std::to_string(needed) + " clusters";
      if (i == 0 && cluster == kFreeCluster) {
        fault("has no clusters for its " + std::to_string(size) + " bytes");
        break;
      }
      if (cluster == kFreeCluster) {
        fault("its chain runs into a free cluster" + at);
        break;
      }
      if (cluster == bad_mark) {
        fault("its chain runs into a cluster marked bad" + at);
        break;
      }
      // Values above the bad mark end a chain. They are tested before the range check, which would
      // otherwise report them as leaving the data area.
      if (cluster > bad_mark) {
        fault("its chain ends" + at + " (runs short)");
        break;
      }
      if (cluster < kFirstDataCluster || cluster >= clusters_ + kFirstDataCluster) {
        fault("its chain leaves the data area (cluster " + std::to_string(cluster) + ")" + at);
        break;
      }
      if (auto o = owner.find(cluster); o != owner.end() && o->second == n) {
        fault("its chain loops back to cluster " + std::to_string(cluster) + at);
        break;
      } else if (o != owner.end()) {
        fault("its chain crosses that of " + shown(files_[o->second].entry.name) + " at cluster " +
              std::to_string(cluster));
        // Neither file can be trusted to own the cluster, so the earlier one loses its soundness
        // too, though the fault is listed under the later.
        files_[o->second].sound = false;
        break;
      }
      // An earlier file ran on into this cluster past its size. That file keeps its soundness, as
      // its own bytes lie elsewhere, and the cluster passes to the present one.
      if (auto t = tail_owner.find(cluster); t != tail_owner.end()) {
        faults_.push_back({files_[t->second].entry.name,
                           "its chain crosses that of " + shown(name) + " at cluster " +
                               std::to_string(cluster) + " past its size"});
        tail_owner.erase(t);
      }
      // Only the bytes in use must exist: for the third cluster of a 1025-byte file that is 1
      // byte, so an image cut in the unused rest still passes.
      if (cluster_offset(cluster) +
              std::min<std::uint64_t>(cluster_bytes, size - i * cluster_bytes) >
          bytes_.size()) {
        fault("its cluster " + std::to_string(cluster) + " lies beyond the end of the image");
        break;
      }
      seen.push_back(cluster);
      owner.emplace(cluster, n);
      cluster = fat_entry(0, cluster);
    }
    // Past the file's size the chain should end; fsck.fat follows it to its end all the same,
    // and so does this: a loop or a crossing there is a broken chain, though the file's own
    // bytes still read as the installer reads them.
    for (std::uint64_t past = 0; f.sound && seen.size() == needed && past < clusters_; ++past) {
      if (cluster < kFirstDataCluster || cluster >= clusters_ + kFirstDataCluster) break;
      auto o = owner.find(cluster);
      auto t = o == owner.end() ? tail_owner.find(cluster) : tail_owner.end();
      // Here n also stands for "nobody", which is why the loop test below asks again whether
      // either map had the cluster.
      std::size_t other = o != owner.end() ? o->second : t != tail_owner.end() ? t->second : n;
      if (other == n && (o != owner.end() || t != tail_owner.end())) {
        // Added directly, not through fault(), so the file stays readable.
        faults_.push_back({name, "its chain loops back to cluster " + std::to_string(cluster) +
                                     " past its size"});
        break;
      }
      if (other != n) {
        faults_.push_back({name, "its chain crosses that of " + shown(files_[other].entry.name) +
                                     " at cluster " + std::to_string(cluster) + " past its size"});
        break;
      }
      tail_owner.emplace(cluster, n);
      cluster = fat_entry(0, cluster);
    }
    if (f.sound && fats_differ_) {
      // Only links between the file's own clusters count: for the chain 2, 3, 4 those are 2 to 3
      // and 3 to 4. Where the last one points does not affect the bytes.
      for (std::uint32_t copy = 1; copy < fats_ && f.sound; ++copy)
        for (std::size_t k = 0; k + 1 < seen.size(); ++k)
          if (fat_entry(copy, seen[k]) != seen[k + 1]) {
            fault("its chain differs between FAT 1 and FAT " + std::to_string(copy + 1) +
                  " at cluster " + std::to_string(seen[k]) + ": its bytes are uncertain");
            break;
          }
    }
    // Stored for a broken file as well, as far as it was followed, so the chain means little
    // without the sound flag.
    f.chain = std::move(seen);
  }
}

// The file must come from this image's files(): the cluster offsets were checked when its chain
// was followed and are not checked again here.
std::vector<std::uint8_t> CheckedImage::read(const RootFile& file) const {
  const DirectoryEntry& e = file.entry;
  if (!file.sound) throw FormatError(where_ + ": " + shown(e.name) + " cannot be read correctly");
  const std::uint32_t cluster_bytes = bytes_per_sector_ * sectors_per_cluster_;
  // A sound chain covers the size; anything else must not size the buffer.
  if (file.chain.size() * std::uint64_t{cluster_bytes} < e.size)
    throw FormatError(where_ + ": " + shown(e.name) + " cannot be read correctly");
  std::vector<std::uint8_t> out;
  out.reserve(e.size);
  for (std::uint32_t cluster : file.chain) {
    std::uint64_t at = cluster_offset(cluster);
    // The last cluster gives only what is still missing: 1025 bytes come as 512, 512 and 1.
    std::uint64_t take = std::min<std::uint64_t>(cluster_bytes, e.size - out.size());
    out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
               bytes_.begin() + static_cast<std::ptrdiff_t>(at + take));
  }
  return out;
}

}  // namespace fat
