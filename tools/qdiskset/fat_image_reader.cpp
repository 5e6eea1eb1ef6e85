// Reading the root directory files of a FAT12 or FAT16 image, checking every field first.
#include <algorithm>
#include <string>

#include "dos_name.h"
#include "fat_image.h"
#include "tool_error.h"

namespace qdiskset {
namespace {

std::uint32_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return get16(b, at) | (get16(b, at + 2) << 16);
}

}  // namespace

FatImage::FatImage(std::vector<std::uint8_t> bytes, std::string where)
    : bytes_(std::move(bytes)), where_(std::move(where)) {
  auto bad = [&](const std::string& what) { throw ToolError(where_ + ": " + what); };
  if (bytes_.size() < 512) bad("too short for a disk image");
  bytes_per_sector_ = get16(bytes_, 11);
  sectors_per_cluster_ = bytes_[13];
  std::uint32_t reserved = get16(bytes_, 14);
  std::uint32_t fats = bytes_[16];
  std::uint32_t root_entries = get16(bytes_, 17);
  std::uint32_t total = get16(bytes_, 19);
  if (total == 0) total = get32(bytes_, 32);
  std::uint32_t fat_sectors = get16(bytes_, 22);
  if (bytes_per_sector_ != 512 && bytes_per_sector_ != 1024 && bytes_per_sector_ != 2048 &&
      bytes_per_sector_ != 4096)
    bad("not a FAT disk image (bytes per sector " + std::to_string(bytes_per_sector_) + ")");
  if (sectors_per_cluster_ == 0 || (sectors_per_cluster_ & (sectors_per_cluster_ - 1)) != 0)
    bad("not a FAT disk image (sectors per cluster " + std::to_string(sectors_per_cluster_) + ")");
  if (reserved == 0 || fats == 0 || fat_sectors == 0 || root_entries == 0)
    bad("not a FAT12/FAT16 disk image (its boot sector lacks a FAT or a root directory)");
  std::uint64_t root_sectors = (root_entries * 32ull + bytes_per_sector_ - 1) / bytes_per_sector_;
  std::uint64_t data_start = reserved + 1ull * fats * fat_sectors + root_sectors;
  std::uint64_t image_sectors = bytes_.size() / bytes_per_sector_;
  if (total > image_sectors) total = static_cast<std::uint32_t>(image_sectors);
  if (data_start > total) bad("truncated image (the root directory lies beyond its end)");
  clusters_ = static_cast<std::uint32_t>((total - data_start) / sectors_per_cluster_);
  fat16_ = clusters_ >= 4085;
  if (clusters_ >= 65525) bad("a FAT32 image; only FAT12 and FAT16 are read");
  std::uint64_t fat_need = fat16_ ? (clusters_ + 2ull) * 2 : ((clusters_ + 2ull) * 3 + 1) / 2;
  if (fat_need > 1ull * fat_sectors * bytes_per_sector_) bad("its FAT is smaller than its disk");
  fat_start_ = reserved * bytes_per_sector_;
  data_start_ = static_cast<std::uint32_t>(data_start);
  std::size_t root = (reserved + 1ull * fats * fat_sectors) * bytes_per_sector_;
  for (std::uint32_t i = 0; i < root_entries; ++i) {
    std::size_t e = root + i * 32ull;
    std::uint8_t first = bytes_[e];
    if (first == 0x00) break;
    if (first == 0xE5) continue;
    std::uint8_t attr = bytes_[e + 11];
    if ((attr & 0x0F) == 0x0F) continue;  // a long-name entry
    if (attr & 0x18) continue;            // directories and the volume label
    std::string base, ext;
    for (int k = 0; k < 8; ++k)
      base += static_cast<char>(k == 0 && first == 0x05 ? 0xE5 : bytes_[e + k]);
    for (int k = 8; k < 11; ++k) ext += static_cast<char>(bytes_[e + k]);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    std::string name = ext.empty() ? base : base + "." + ext;
    if (!valid_dos_name(name)) continue;  // not a name DOS can open
    std::uint32_t cluster = get16(bytes_, e + 26);
    files_.push_back({name, attr, get32(bytes_, e + 28), cluster});
  }
}

std::uint32_t FatImage::next_cluster(std::uint32_t cluster) const {
  if (fat16_) return get16(bytes_, fat_start_ + cluster * 2ull);
  std::uint32_t v = get16(bytes_, fat_start_ + cluster * 3ull / 2);
  return (cluster & 1) ? v >> 4 : v & 0x0FFF;
}

std::vector<std::uint8_t> FatImage::read(const RootEntry& entry) const {
  std::vector<std::uint8_t> out;
  out.reserve(std::min<std::uint64_t>(entry.size, bytes_.size()));
  const std::uint32_t cluster_bytes = bytes_per_sector_ * sectors_per_cluster_;
  const std::uint32_t end_mark = fat16_ ? 0xFFF8 : 0xFF8;
  std::uint32_t cluster = entry.first_cluster;
  std::uint32_t steps = 0;
  while (out.size() < entry.size) {
    if (cluster < 2 || cluster >= clusters_ + 2 || cluster >= end_mark)
      throw ToolError(where_ + ": " + entry.name + " is shorter on the disk than its size says");
    if (++steps > clusters_)
      throw ToolError(where_ + ": the cluster chain of " + entry.name + " loops");
    std::uint64_t at =
        (data_start_ + 1ull * (cluster - 2) * sectors_per_cluster_) * bytes_per_sector_;
    std::uint64_t take = std::min<std::uint64_t>(cluster_bytes, entry.size - out.size());
    if (at + take > bytes_.size())
      throw ToolError(where_ + ": truncated image (in " + entry.name + ")");
    out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
               bytes_.begin() + static_cast<std::ptrdiff_t>(at + take));
    cluster = next_cluster(cluster);
  }
  return out;
}

}  // namespace qdiskset
