// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as an archive of a set (zip, 7z, tar and its compressions), read by libarchive
// as the program reads one: refused in one phrase, or every disk a FAT image within the
// limits, read as a medium.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "images/disk_list.h"
#include "images/set_limits.h"
#include "pc/media/fat_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (!images::is_archive(images::format_of(file.data(), file.size()))) return 0;
  std::vector<images::RawDisk> disks;
  std::string error;
  if (!images::disks_in(file, &disks, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos || !disks.empty()) __builtin_trap();
    return 0;
  }
  std::uint64_t total = 0;
  for (auto& d : disks) {
    if (d.bytes.size() > images::kMaxEntryBytes) __builtin_trap();
    total += d.bytes.size();
    auto medium = pc::make_fat_image(std::move(d.bytes), "fuzz");
    std::vector<pc::DirEntry> root;
    medium->list({}, &root);
  }
  if (disks.empty() || total > images::kMaxTotalBytes + 3 * images::kMaxEntryBytes)
    __builtin_trap();
  return 0;
}
