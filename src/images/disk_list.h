// SPDX-License-Identifier: GPL-2.0-or-later
// The raw disks a user's file stands for: a raw image itself, an encoded floppy image
// decoded, or the ordered disks of an archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "images/format.h"

namespace images {

struct RawDisk {
  std::string name;  // the archive member it came from, or empty for the file itself
  Format format = Format::kUnknown;  // as stored (an archive's folders: kUnknown)
  std::vector<std::uint8_t> bytes;   // raw sectors
};

// The disks of a file's bytes. An archive's disks are its floppy images (found by content),
// else a disk for each top folder, else one disk of its loose files, each in name order
// (numbers by value, letters regardless of case); a folder holding everything is only a
// wrapper. False and *error (one phrase) when the file is refused.
bool disks_in(const std::vector<std::uint8_t>& file, std::vector<RawDisk>* disks,
              std::string* error);

// Several files' disks at once, their encoded images all decoding together.
struct DiskFile {
  std::vector<std::uint8_t> bytes;  // the file as stored
  std::vector<RawDisk> disks;       // filled when ok
  std::string error;                // filled when not
  bool ok = false;
};
void disks_of_files(std::vector<DiskFile>* files);
// A host file's bytes, within kMaxFileBytes; false and file->error when it cannot be read.
bool read_disk_file(const std::filesystem::path& path, DiskFile* file);

// The disks of a host file that is an encoded image or an archive (a raw image is read by
// the drives themselves), read whole within kMaxFileBytes.
bool read_disks(const std::filesystem::path& path, std::vector<RawDisk>* disks, std::string* error);

// "set.zip: disk1.img": where a disk of a file came from (the member without its folders).
std::string disk_source(const std::string& file, const RawDisk& disk);

}  // namespace images
