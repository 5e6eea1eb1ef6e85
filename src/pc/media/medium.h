// SPDX-License-Identifier: GPL-2.0-or-later
// What a drive holds, seen through DOS: the interface of a host folder and of a disk image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fat/dos_name.h"

namespace pc {

// A path inside a medium: its components from the root, each a normalized DOS name.
using DosPath = std::vector<fat::DosName>;

struct DirEntry {
  fat::DosName name;
  std::uint8_t attributes = 0;
  std::uint32_t size = 0;
  std::uint16_t time = 0;  // DOS packed time and date
  std::uint16_t date = 0;
};

struct FreeSpace {
  std::uint16_t sectors_per_cluster = 0;
  std::uint16_t bytes_per_sector = 0;
  std::uint32_t free_clusters = 0;
  std::uint32_t total_clusters = 0;
};

// Operations answer 0 or a DOS error number. kWriteProtected, kDriveNotReady and
// kGeneralFailure are critical: the DOS layer hands them to the critical-error hook.
class MediumFile {
 public:
  virtual ~MediumFile() = default;
  virtual std::uint32_t size() const = 0;
  virtual std::uint16_t read(std::uint32_t offset, void* buffer, std::uint32_t count,
                             std::uint32_t* done) = 0;
  // A full disk writes fewer bytes and answers 0, as DOS does.
  virtual std::uint16_t write(std::uint32_t offset, const void* buffer, std::uint32_t count,
                              std::uint32_t* done) = 0;
  virtual std::uint16_t truncate(std::uint32_t size) = 0;
};

class Medium {
 public:
  virtual ~Medium() = default;

  // The entries of a directory in a stable order; a sub-directory starts with "." and "..".
  virtual std::uint16_t list(const DosPath& dir, std::vector<DirEntry>* out) = 0;
  // The entries of list() whose names match an 11-byte pattern, in the same order; a medium
  // that can look only at the matching names overrides it.
  virtual std::uint16_t find(const DosPath& dir, const fat::FcbName& pattern,
                             std::vector<DirEntry>* out) {
    std::vector<DirEntry> all;
    std::uint16_t e = list(dir, &all);
    out->clear();
    for (auto& entry : all)
      if (fat::fcb_matches(pattern, fat::to_fcb(entry.name))) out->push_back(std::move(entry));
    return e;
  }
  // One entry; the root answers as a directory named "\".
  virtual std::uint16_t stat(const DosPath& path, DirEntry* out) = 0;
  virtual std::uint16_t open(const DosPath& path, bool write, std::unique_ptr<MediumFile>* out) = 0;
  // must_be_new: 80 when the name exists (5Bh); otherwise an existing file is emptied (3Ch).
  virtual std::uint16_t create(const DosPath& path, std::uint8_t attributes, bool must_be_new,
                               std::unique_ptr<MediumFile>* out) = 0;
  virtual std::uint16_t remove(const DosPath& path) = 0;
  virtual std::uint16_t make_directory(const DosPath& path) = 0;
  virtual std::uint16_t set_attributes(const DosPath& path, std::uint8_t attributes) = 0;
  virtual std::uint16_t free_space(FreeSpace* out) = 0;
  // The host file behind a DOS file, or empty when there is none (a disk image).
  virtual std::string host_path(const DosPath& path) = 0;
  // Short text for status lines: the folder or image it comes from.
  virtual std::string description() const = 0;
  // The medium leaves its drive: what it keeps of its contents goes, to be read anew when
  // it is next inserted.
  virtual void taken_out() {}
};

}  // namespace pc
