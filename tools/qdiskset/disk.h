// One disk of a set, held in a host folder or in a FAT image, seen as DOS sees its root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fat_image.h"

namespace qdiskset {

struct DiskFile {
  std::string name;  // DOS name, upper case
  std::uint8_t attributes;
  std::uint64_t size;
  std::string host;   // a folder's host file name; empty on an image
  std::size_t index;  // an image's root entry
};

class Disk {
 public:
  // A folder or a .img/.ima file. Throws ToolError when it cannot be read.
  static std::unique_ptr<Disk> open(const std::filesystem::path& where);
  // From the bytes of an image (for tests and fuzzing).
  static std::unique_ptr<Disk> from_image(std::vector<std::uint8_t> bytes, std::string where);

  const std::string& where() const { return where_; }
  // Root files in directory order (a folder's sorted by name).
  const std::vector<DiskFile>& files() const { return files_; }
  std::vector<std::uint8_t> read(const DiskFile& f) const;

  // By name, ignoring case; nullptr when missing.
  const DiskFile* find(const std::string& name) const;
  // The first file whose extension is the three digits of volume_no, as a DOS search for
  // *.nnn with attributes 0x27 finds it; nullptr when none.
  const DiskFile* find_volume(int volume_no) const;
  // Every file that a search for volume_no matches (more than one is a faulty disk).
  int count_volume(int volume_no) const;

 private:
  std::string where_;
  std::filesystem::path folder_;
  std::unique_ptr<FatImage> image_;
  std::vector<DiskFile> files_;
};

// The three disks of a set: one folder holding disk1..disk3 (folders or .img files), or
// three paths. Throws ToolError when it is neither.
std::vector<std::filesystem::path> resolve_set(const std::vector<std::string>& args);

inline constexpr int kDisksPerSet = 3;

// "diskN.inf" for disk index 0..2.
std::string catalogue_name(int disk_index);

}  // namespace qdiskset
