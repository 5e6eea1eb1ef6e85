// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a 1.44 MB FAT12 floppy image with a flat root directory.
#include "fat/floppy_image.h"

#include <algorithm>
#include <cstring>

#include "fat/bytes.h"
#include "fat/dos_name.h"
#include "fat/fat_table.h"
#include "fat/format_error.h"
#include "fat/layout.h"
#include "fat/shown_name.h"

namespace fat {
namespace {

// Builds the whole disk in one zeroed buffer: boot sector, first FAT, root directory and file
// data, then the second FAT as a copy of the first. Files are laid down one after another without
// gaps, so a single running cluster number gives each its place, its chain and its directory
// entry. Too many files or too much data ends in a FormatError and no image.
constexpr std::uint8_t kFloppyMedia = 0xF0;
constexpr std::uint32_t kFloppySectorsPerTrack = 18, kFloppyHeads = 2;

// The 11 bytes of a directory entry's name.
void put_name(std::uint8_t* entry, const std::string& name, bool label) {
  std::uint8_t* at = entry + kEntryName;
  std::memset(at, ' ', kEntryNameBytes);
  // A label fills all 11 bytes as one run, so a dot in it is kept and not taken as the start of an
  // extension.
  if (label) {
    std::memcpy(at, name.data(), std::min<std::size_t>(name.size(), kEntryNameBytes));
    return;
  }
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::memcpy(at, base.data(), std::min<std::size_t>(base.size(), 8));
  std::memcpy(at + 8, ext.data(), std::min<std::size_t>(ext.size(), 3));
  // A first byte E5h marks a deleted entry; a name that starts with it (a Big5 lead byte)
  // is stored with 05h in its place.
  if (at[0] == kDeletedEntry) at[0] = kStoredE5;
}

// A 32-bit FNV-1a hash over names and contents in list order, used as the volume serial. The same
// files give the same serial on every run; their times and attributes do not count.
std::uint32_t checksum(const std::vector<ImageFile>& files) {
  std::uint32_t h = 2166136261u;
  for (const auto& f : files) {
    for (char c : f.name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    for (std::uint8_t c : f.data) h = (h ^ c) * 16777619u;
  }
  return h;
}

}  // namespace

std::vector<std::uint8_t> write_floppy_image(const std::string& label,
                                             const std::vector<ImageFile>& files) {
  // The label takes one of the 224 root entries, which leaves 223 for files.
  if (files.size() + 1 > kFloppyRootEntries)
    throw FormatError("too many files for one floppy's root directory (" +
                      std::to_string(files.size()) + ")");
  // The zeros matter: an untouched FAT entry means a free cluster, and the first untouched root
  // entry is the end mark.
  std::vector<std::uint8_t> image(kFloppyImageBytes, 0);
  std::uint8_t* b = image.data();
  // Boot sector with the BIOS parameter block of a 1.44 MB disk.
  const std::uint8_t jump[3] = {0xEB, 0x3C, 0x90};
  std::memcpy(b + kBootJump, jump, 3);
  std::memcpy(b + kBootOem, "QUORVEX ", 8);
  put16(b, kBytesPerSector, kSectorBytes);
  b[kSectorsPerCluster] = 1;
  put16(b, kReservedSectors, 1);
  b[kFatCount] = 2;
  put16(b, kRootEntryCount, kFloppyRootEntries);
  put16(b, kTotalSectors16, kFloppySectors);
  b[kMediaDescriptor] = kFloppyMedia;
  put16(b, kSectorsPerFat, kFloppyFatSectors);
  put16(b, kSectorsPerTrack, kFloppySectorsPerTrack);
  put16(b, kHeadCount, kFloppyHeads);
  b[kDriveNumber] = 0x00;
  b[kBootSignature] = kExtendedBootSignature;
  put32(b, kVolumeSerial, checksum(files));
  std::string padded_label = ascii_upper(label).substr(0, kEntryNameBytes);
  padded_label.resize(kEntryNameBytes, ' ');
  std::memcpy(b + kVolumeLabel, padded_label.data(), kEntryNameBytes);
  std::memcpy(b + kFileSystemType, "FAT12   ", 8);
  b[kBootCode] = 0xF4;  // hlt: the disk is not bootable
  b[kBootSectorMark] = 0x55;
  b[kBootSectorMark + 1] = 0xAA;

  std::uint8_t* fat1 = b + kSectorBytes;
  std::uint8_t* fat2 = fat1 + kFloppyFatSectors * kSectorBytes;
  std::uint8_t* root = fat2 + kFloppyFatSectors * kSectorBytes;
  // Entries 0 and 1 belong to no cluster: they hold FF0h, with the media byte in its low bits, and
  // FFFh.
  write_fat12_entry(fat1, 0, 0xF00 | kFloppyMedia);
  write_fat12_entry(fat1, 1, kFat12LastMark);

  std::uint8_t* slot = root;
  put_name(slot, padded_label, true);
  slot[kEntryAttributes] = kLabel;
  slot += kEntryBytes;

  std::uint32_t cluster = kFirstDataCluster;
  for (const auto& f : files) {
    // Rounded up to whole sectors, which are also the clusters here: 513 bytes need 2, and an
    // empty file needs 0.
    std::uint32_t need =
        static_cast<std::uint32_t>((f.data.size() + kSectorBytes - 1) / kSectorBytes);
    // cluster - kFirstDataCluster is the number already used, so the test comes before anything of
    // this file is written.
    if (cluster - kFirstDataCluster + need > kFloppyClusters)
      throw FormatError("the files do not fit on a 1.44 MB floppy (at " + shown(f.name) + ")");
    put_name(slot, f.name, false);
    slot[kEntryAttributes] = f.attributes;
    put16(slot, kEntryTime, f.dos_time);
    put16(slot, kEntryDate, f.dos_date);
    put16(slot, kEntryAccessDate, f.dos_date);
    // An empty file owns no cluster and stores 0; the running number stays free for the next file.
    put16(slot, kEntryCluster, need ? cluster : 0);
    put32(slot, kEntrySize, static_cast<std::uint32_t>(f.data.size()));
    slot += kEntryBytes;
    // Three clusters from 2 are linked 2 to 3 and 3 to 4, and 4 gets the end mark.
    for (std::uint32_t k = 0; k < need; ++k)
      write_fat12_entry(fat1, cluster + k, k + 1 == need ? kFat12LastMark : cluster + k + 1);
    if (need) {
      // Cluster 2 lies at sector 33, after the boot sector, 18 FAT sectors and 14 root sectors.
      std::memcpy(b + (kFloppyDataStartSector + cluster - kFirstDataCluster) * kSectorBytes,
                  f.data.data(), f.data.size());
    }
    cluster += need;
  }
  std::memcpy(fat2, fat1, kFloppyFatSectors * kSectorBytes);
  return image;
}

}  // namespace fat
