// SPDX-License-Identifier: GPL-2.0-or-later
// One disk of a set, held in a host folder or in a FAT image, seen as DOS sees its root.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fat/checked_image.h"
#include "pc/media/beneath.h"

namespace qdiskset {

struct DiskFile {
  std::string name;  // DOS name, upper case
  std::uint8_t attributes;
  std::uint64_t size;
  std::string host;   // a folder's host file name; empty on an image
  std::size_t index;  // an image's root entry
  bool sound = true;  // its bytes can be read correctly
  // A folder's other host files under the same DOS name: the emulated PC opens none of them.
  std::vector<std::string> also;
  // A folder's file's modification time, or an image entry's date and time (none when it
  // holds no real moment).
  std::optional<std::timespec> modified;
};

class Disk {
 public:
  // A folder or a .img/.ima file. An image that cannot be read at all gives a disk without
  // files whose faults() say why; a path that is neither throws ToolError. A folder holds
  // what the emulated PC shows of it: regular files, through links only while they stay
  // inside it.
  static std::unique_ptr<Disk> open(const std::filesystem::path& where);
  // From the bytes of an image (for tests and fuzzing).
  static std::unique_ptr<Disk> from_image(std::vector<std::uint8_t> bytes, std::string where);
  // A raw image decoded from a file of another format, whose bytes as stored are kept for
  // their digests (empty when they are an archive's, which has its own).
  static std::unique_ptr<Disk> from_decoded(std::vector<std::uint8_t> raw,
                                            std::vector<std::uint8_t> stored, std::string where);

  const std::string& where() const { return where_; }
  // Root files in directory order (a folder's sorted by name).
  const std::vector<DiskFile>& files() const { return files_; }
  // Its bytes, no more than max_bytes of them from the start. Throws ToolError when the file
  // cannot be read correctly. A folder's small files (a catalogue, which every step of a
  // check reads) are read from the host once, here and by read_blocks.
  std::vector<std::uint8_t> read(const DiskFile& f, std::uint64_t max_bytes = UINT64_MAX) const;
  // All its bytes handed to take in blocks, never held whole; the count handed. Throws as
  // read does, and ProgramExit when a stop signal came (between two blocks).
  using BlockSink = std::function<void(const std::uint8_t*, std::size_t)>;
  std::uint64_t read_blocks(const DiskFile& f, const BlockSink& take) const;

  bool is_image() const { return is_image_; }
  // The whole image file (images only): its raw sectors, decoded when it was stored in
  // another format.
  const std::vector<std::uint8_t>& image_bytes() const;
  // The file as it is stored when that is not a raw image; empty otherwise.
  const std::vector<std::uint8_t>& stored_bytes() const { return stored_bytes_; }
  // What is wrong with the disk itself: its geometry, FATs, chains and stored names.
  const std::vector<fat::ImageFault>& faults() const { return faults_; }
  // False when nothing on it could be read.
  bool usable() const { return usable_; }

  // By name, ignoring case; nullptr when missing.
  const DiskFile* find(const std::string& name) const;
  // The first file whose extension is the three digits of volume_no, as a DOS search for
  // *.nnn with attributes 0x27 finds it; nullptr when none.
  const DiskFile* find_volume(int volume_no) const;
  // Every file that a search for volume_no matches (more than one is a faulty disk).
  int count_volume(int volume_no) const;

 private:
  std::uint64_t scan(const DiskFile& f, std::uint64_t max_bytes, const BlockSink& take) const;
  const std::vector<std::uint8_t>* small_file(const DiskFile& f) const;

  std::string where_;
  pc::UniqueFd folder_;
  std::string folder_root_;  // its canonical path
  std::unique_ptr<fat::CheckedImage> image_;
  std::vector<std::uint8_t> unusable_bytes_;  // an image kept for its digests
  std::vector<std::uint8_t> stored_bytes_;
  std::vector<DiskFile> files_;
  std::vector<fat::ImageFault> faults_;
  bool is_image_ = false;
  bool usable_ = true;
  static constexpr std::uint64_t kKeptBytes = 4096;
  mutable std::map<const DiskFile*, std::vector<std::uint8_t>> kept_;  // small files read
};

inline constexpr int kDisksPerSet = 3;

// The disks of a set folder: exactly one disk 1, 2 and 3, all folders or all images, each
// named like disk1, disk1.img, DISK1.IMA or "Disk 1". Throws ToolError saying why a folder
// is not a set.
struct SetDisks {
  std::vector<std::filesystem::path> disks;
  bool images = false;
};
SetDisks locate_set(const std::filesystem::path& folder);
// The disks of an archive of a set (zip, 7z, tar), in the order the program puts them in
// drive A:. Throws ToolError saying why it is refused.
std::vector<std::unique_ptr<Disk>> archive_disks(const std::filesystem::path& archive);
// An archive that holds a set rather than a disk.
bool is_archive_file(const std::filesystem::path& p);
// Which kinds of disk a folder holds under a disk's name (none when it is no folder).
struct DiskKinds {
  bool folders = false, images = false;
};
DiskKinds disk_kinds(const std::filesystem::path& folder);
// The disks numbered number (1..3) in folder of one kind, under any name a set may give them.
std::vector<std::filesystem::path> disks_numbered(const std::filesystem::path& folder, int number,
                                                  bool images);

// "diskN.inf" for disk index 0..2.
std::string catalogue_name(int disk_index);

}  // namespace qdiskset
