// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and checking the root directory files of a FAT12 or FAT16 image.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "dos_name.h"
#include "fat_image.h"
#include "pc/media/dos_name.h"
#include "tool_error.h"

namespace qdiskset {
namespace {

// Low byte first: 00h 02h gives 512. There is no range check, so callers must know that at + 1
// lies inside the buffer.
std::uint32_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return get16(b, at) | (get16(b, at + 2) << 16);
}

std::string hex_byte(unsigned c) {
  char t[8];
  std::snprintf(t, sizeof t, "%02Xh", c & 0xFF);
  return t;
}

// A stored name as "BASE.EXT", byte for byte.
std::string stored_name(const pc::FcbName& fcb) {
  // Splits the 11 stored bytes 8 and 3 and drops trailing spaces from each part, so an empty
  // extension leaves no dot.
  std::string base(fcb.begin(), fcb.begin() + 8), ext(fcb.begin() + 8, fcb.end());
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

// Why DOS could not have stored this name (called only for one that fails the rule).
std::string why_not_a_name(const pc::FcbName& fcb) {
  if (fcb[0] == ' ') return "a name that starts with a space";
  // The base and the extension are scanned separately because each has its own padding: the spaces
  // that fill "AB" to eight characters do not count against the extension.
  for (int part = 0; part < 2; ++part) {
    int at = part ? 8 : 0, len = part ? 3 : 8;
    bool padding = false;
    for (int i = at; i < at + len; ++i) {
      auto c = static_cast<unsigned char>(fcb[i]);
      // A first byte of 05h is how a directory stores a name that begins with E5h, so it is no
      // fault there.
      if (i == 0 && c == 0x05) continue;
      if (c == ' ') {
        padding = true;
      } else if (padding) {
        return "a space inside its name";
      } else if (c < 0x80 && !pc::is_name_char(static_cast<char>(c))) {
        return "byte " + hex_byte(c) + ", which DOS never accepts in a name";
      }
    }
  }
  // Left as the reason when no single byte explains the refusal.
  return "the name of a DOS device";
}

}  // namespace

FatImage::FatImage(std::vector<std::uint8_t> bytes, std::string where)
    : bytes_(std::move(bytes)), where_(std::move(where)) {
  auto bad = [&](const std::string& what) { throw ToolError(where_ + ": " + what); };
  // With 512 bytes present, all the boot sector fields below can be read without further checks.
  if (bytes_.size() < 512) bad("too short for a disk image");
  bytes_per_sector_ = get16(bytes_, 11);
  sectors_per_cluster_ = bytes_[13];
  std::uint32_t reserved = get16(bytes_, 14);
  fats_ = bytes_[16];
  std::uint32_t root_entries = get16(bytes_, 17);
  std::uint32_t total = get16(bytes_, 19);
  // The 16-bit sector count is zero when the count is held in the 32-bit field instead.
  if (total == 0) total = get32(bytes_, 32);
  std::uint32_t fat_sectors = get16(bytes_, 22);
  if (bytes_per_sector_ != 512 && bytes_per_sector_ != 1024 && bytes_per_sector_ != 2048 &&
      bytes_per_sector_ != 4096)
    bad("not a FAT disk image (bytes per sector " + std::to_string(bytes_per_sector_) + ")");
  // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4.
  if (sectors_per_cluster_ == 0 || (sectors_per_cluster_ & (sectors_per_cluster_ - 1)) != 0)
    bad("not a FAT disk image (sectors per cluster " + std::to_string(sectors_per_cluster_) + ")");
  if (reserved == 0 || fats_ == 0 || fat_sectors == 0 || root_entries == 0)
    bad("not a FAT12/FAT16 disk image (its boot sector lacks a FAT or a root directory)");
  // Rounded up to whole sectors: 224 entries of 32 bytes fill 14 sectors of 512. With one reserved
  // sector and two FATs of 9, the data then starts at sector 33.
  std::uint64_t root_sectors = (root_entries * 32ull + bytes_per_sector_ - 1) / bytes_per_sector_;
  std::uint64_t data_start = reserved + 1ull * fats_ * fat_sectors + root_sectors;
  // Also keeps total - data_start below from wrapping around.
  if (data_start > total) bad("its boot sector gives a disk smaller than its own directory");
  std::uint64_t geometry_bytes = 1ull * total * bytes_per_sector_;
  // The FATs and the root directory must be present in full, because the code from here on indexes
  // them without checking the buffer's length.
  if (bytes_.size() < data_start * bytes_per_sector_)
    bad("cut short at " + std::to_string(bytes_.size()) + " of its " +
        std::to_string(geometry_bytes) + " bytes, before the end of its root directory");
  // A wrong length after that point is just a fault of the disk. Files whose clusters lie inside
  // the image can still be read.
  if (bytes_.size() != geometry_bytes)
    faults_.push_back({"", std::string(bytes_.size() < geometry_bytes ? "shorter" : "longer") +
                               " than its geometry: " + std::to_string(bytes_.size()) +
                               " bytes, its boot sector gives " + std::to_string(geometry_bytes)});
  clusters_ = static_cast<std::uint32_t>((total - data_start) / sectors_per_cluster_);
  // The cluster count alone decides the FAT type, not the label in the boot sector. A 1.44 MB
  // floppy has 2880 - 33 = 2847 clusters and so is FAT12.
  fat16_ = clusters_ >= 4085;
  if (clusters_ >= 65525) bad("a FAT32 image; only FAT12 and FAT16 are read");
  fat_bytes_ = fat_sectors * bytes_per_sector_;
  // Two entries precede the first cluster's. FAT12 takes a byte and a half for each, rounded up:
  // 2847 clusters need 4274 bytes. fat_entry depends on this check to stay inside the FAT.
  std::uint64_t fat_need = fat16_ ? (clusters_ + 2ull) * 2 : ((clusters_ + 2ull) * 3 + 1) / 2;
  if (fat_need > fat_bytes_) bad("its FAT is smaller than its disk");
  fat_start_ = reserved * bytes_per_sector_;
  data_start_ = static_cast<std::uint32_t>(data_start);
  std::size_t root = (reserved + 1ull * fats_ * fat_sectors) * bytes_per_sector_;
  for (std::uint32_t i = 0; i < root_entries; ++i) {
    std::size_t e = root + i * 32ull;
    std::uint8_t first = bytes_[e];
    // A zero first byte ends the directory, so nothing after it is looked at; E5h marks one
    // deleted entry and is merely skipped.
    if (first == 0x00) break;
    if (first == 0xE5) continue;
    std::uint8_t attr = bytes_[e + 11];
    if ((attr & 0x0F) == 0x0F) continue;  // a long-name entry
    if (attr & 0x18) continue;            // directories and the volume label
    pc::FcbName fcb;
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(e),
              bytes_.begin() + static_cast<std::ptrdiff_t>(e + 11), fcb.begin());
    // Hidden from the installer as from DOS: such an entry is not a file.
    if (!pc::is_valid_entry_name(fcb)) {
      faults_.push_back({stored_name(fcb), "root entry " + std::to_string(i) + " holds " +
                                               why_not_a_name(fcb) +
                                               "; it is not a file and the installer does not "
                                               "see it"});
      continue;
    }
    // The real first byte is restored after the checks, which work on the stored form.
    if (fcb[0] == 0x05) fcb[0] = static_cast<char>(0xE5);
    files_.push_back({pc::from_fcb(fcb), attr, get32(bytes_, e + 28), get16(bytes_, e + 26), {}});
  }
  // The order matters: follow_chains consults fats_differ_, which check_fat_copies sets.
  check_fat_copies();
  follow_chains();
}

// FAT12 packs two entries into three bytes. Cluster 4 is the low 12 bits of the word at byte 6,
// and cluster 5 the high 12 bits of the word at byte 7. The cluster must be below clusters_ + 2.
std::uint32_t FatImage::fat_entry(std::uint32_t fat, std::uint32_t cluster) const {
  std::size_t base = fat_start_ + 1ull * fat * fat_bytes_;
  if (fat16_) return get16(bytes_, base + cluster * 2ull);
  std::uint32_t v = get16(bytes_, base + cluster * 3ull / 2);
  return (cluster & 1) ? v >> 4 : v & 0x0FFF;
}

void FatImage::check_fat_copies() {
  for (std::uint32_t f = 1; f < fats_; ++f) {
    auto first = bytes_.begin() + fat_start_;
    auto copy = first + static_cast<std::ptrdiff_t>(1ull * f * fat_bytes_);
    // The whole FAT is compared, including entries no file uses. A difference is recorded for the
    // disk here, and follow_chains decides which files it touches.
    auto [a, b] = std::mismatch(first, first + fat_bytes_, copy);
    if (a == first + fat_bytes_) continue;
    fats_differ_ = true;
    std::size_t differing = 0;
    for (std::uint32_t k = 0; k < fat_bytes_; ++k) differing += first[k] != copy[k];
    faults_.push_back({"", "FAT " + std::to_string(f + 1) + " differs from FAT 1 in " +
                               std::to_string(differing) + " bytes, the first at byte " +
                               std::to_string(a - first) + " of the FAT"});
  }
}

// The data area begins with cluster 2, so on a 1.44 MB floppy cluster 2 lies at sector 33, byte
// 16896. A smaller number would wrap around.
std::uint64_t FatImage::cluster_offset(std::uint32_t cluster) const {
  return (data_start_ + 1ull * (cluster - 2) * sectors_per_cluster_) * bytes_per_sector_;
}

void FatImage::follow_chains() {
  const std::uint32_t cluster_bytes = bytes_per_sector_ * sectors_per_cluster_;
  // Values above this mark end a chain. Cluster numbers stay below it: at most FF5h on FAT12 and
  // FFF5h on FAT16.
  const std::uint32_t bad_mark = fat16_ ? 0xFFF7 : 0xFF7;
  std::map<std::uint32_t, std::size_t> owner;  // cluster -> file
  for (std::size_t n = 0; n < files_.size(); ++n) {
    RootEntry& f = files_[n];
    auto fault = [&](const std::string& text) {
      faults_.push_back({f.name, text});
      f.sound = false;
    };
    // The size sets how many clusters are followed: 1000 bytes in 512-byte clusters need 2. An
    // empty file needs none and stays sound, and links past the last needed cluster are not
    // examined.
    const std::uint64_t needed = (std::uint64_t{f.size} + cluster_bytes - 1) / cluster_bytes;
    std::uint32_t cluster = f.first_cluster;
    std::vector<std::uint32_t> seen;
    for (std::uint64_t i = 0; i < needed; ++i) {
      std::string at =
          " after " + std::to_string(i) + " of its " + std::to_string(needed) + " clusters";
      if (i == 0 && cluster == 0) {
        fault("has no clusters for its " + std::to_string(f.size) + " bytes");
        break;
      }
      if (cluster == 0) {
        fault("its chain runs into a free cluster" + at);
        break;
      }
      // The marks are tested before the range check, which would otherwise report them as clusters
      // outside the data area.
      if (cluster == bad_mark) {
        fault("its chain runs into a cluster marked bad" + at);
        break;
      }
      if (cluster > bad_mark) {
        fault("its chain ends" + at + " (runs short)");
        break;
      }
      if (cluster < 2 || cluster >= clusters_ + 2) {
        fault("its chain leaves the data area (cluster " + std::to_string(cluster) + ")" + at);
        break;
      }
      // owner covers the files before this one and this one's earlier clusters, so the same lookup
      // tells a loop from a crossing. A chain 2, 3, 2 is caught at its third step, which also
      // keeps loops from running on.
      if (auto o = owner.find(cluster); o != owner.end() && o->second == n) {
        fault("its chain loops back to cluster " + std::to_string(cluster) + at);
        break;
      } else if (o != owner.end()) {
        fault("its chain crosses that of " + shown(files_[o->second].name) + " at cluster " +
              std::to_string(cluster));
        // The other file had already been passed as sound. Both claim the cluster, so neither can
        // be relied on, though the fault is listed under the later file alone.
        files_[o->second].sound = false;
        break;
      }
      // An image may be shorter than its geometry. Just the bytes the file uses are required: for
      // 1000 bytes the second 512-byte cluster needs 488 of them.
      if (cluster_offset(cluster) +
              std::min<std::uint64_t>(cluster_bytes, f.size - i * cluster_bytes) >
          bytes_.size()) {
        fault("its cluster " + std::to_string(cluster) + " lies beyond the end of the image");
        break;
      }
      seen.push_back(cluster);
      owner.emplace(cluster, n);
      cluster = fat_entry(0, cluster);
    }
    if (f.sound && fats_differ_) {
      for (std::uint32_t copy = 1; copy < fats_ && f.sound; ++copy)
        for (std::size_t k = 0; k + 1 < seen.size(); ++k)
          if (fat_entry(copy, seen[k]) != seen[k + 1]) {
            fault("its chain differs between FAT 1 and FAT " + std::to_string(copy + 1) +
                  " at cluster " + std::to_string(seen[k]) + ": its bytes are uncertain");
            break;
          }
    }
    // For a faulty file this holds the clusters reached before the fault.
    f.chain = std::move(seen);
  }
}

std::vector<std::uint8_t> FatImage::read(const RootEntry& entry) const {
  // The offsets used below were checked in follow_chains, so the entry must come from files() of
  // this same image.
  if (!entry.sound)
    throw ToolError(where_ + ": " + shown(entry.name) + " cannot be read correctly");
  const std::uint32_t cluster_bytes = bytes_per_sector_ * sectors_per_cluster_;
  // A sound chain covers the size; anything else must not size the buffer.
  if (entry.chain.size() * std::uint64_t{cluster_bytes} < entry.size)
    throw ToolError(where_ + ": " + shown(entry.name) + " cannot be read correctly");
  std::vector<std::uint8_t> out;
  out.reserve(entry.size);
  for (std::uint32_t cluster : entry.chain) {
    std::uint64_t at = cluster_offset(cluster);
    // The last cluster is cut to what the size still lacks, so the slack after the file's end is
    // left out.
    std::uint64_t take = std::min<std::uint64_t>(cluster_bytes, entry.size - out.size());
    out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
               bytes_.begin() + static_cast<std::ptrdiff_t>(at + take));
  }
  return out;
}

}  // namespace qdiskset
