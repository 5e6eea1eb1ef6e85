// SPDX-License-Identifier: GPL-2.0-or-later
// Free space (36h), the removable-medium query (4408h), device parameters (440Dh/0860h) and
// the BIOS equipment word and floppy types.
#include <cstring>

#include "pc/dos.h"
#include "pc/dos/critical.h"
#include "pc/dos/drive_table.h"

namespace pc {
namespace {

// 0 = the current drive, 1 = A; -1 when there is no such drive.
int drive_index(std::uint8_t drive) {
  int index = drive == 0 ? drive_table().current() : drive - 1;
  return drive_table().exists(index) ? index : -1;
}

struct FloppyFormat {
  std::uint8_t device_type;  // 440Dh: 0 360K, 1 1.2M, 2 720K, 7 1.44M
  std::uint16_t cylinders, sectors_per_track, heads, root_entries, sectors_per_fat;
  std::uint8_t sectors_per_cluster, media;
};

FloppyFormat format_of(FloppyType t) {
  switch (t) {
    case FloppyType::k360K:
      return {0, 40, 9, 2, 112, 2, 2, 0xFD};
    case FloppyType::k1200K:
      return {1, 80, 15, 2, 224, 7, 1, 0xF9};
    case FloppyType::k720K:
      return {2, 80, 9, 2, 112, 3, 2, 0xF9};
    case FloppyType::k1440K:
      break;
  }
  return {7, 80, 18, 2, 224, 9, 1, 0xF0};
}

void put16(std::uint8_t* block, std::size_t size, std::size_t at, std::uint32_t v) {
  if (at + 1 < size) {
    block[at] = static_cast<std::uint8_t>(v);
    block[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
}

}  // namespace
}  // namespace pc

namespace dos {

// Cluster counts above 65535 cannot be told through 16 bits: the figure is capped, so a
// large disk shows 65535 clusters of 32 KB, just under 2 GB, and never less than it has.
DiskFree get_disk_free(std::uint8_t drive) {
  int index = pc::drive_index(drive);
  if (index < 0) return {0xFFFF, 0, 0, 0};
  pc::FreeSpace space;
  std::uint16_t e = pc::run_guarded(index, false, [&] {
    auto m = pc::drive_table().drive(index).medium();
    return m ? m->free_space(&space) : std::uint16_t{kDriveNotReady};
  });
  if (e) return {0xFFFF, 0, 0, 0};
  auto cap = [](std::uint32_t n) { return static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n); };
  return {space.sectors_per_cluster, cap(space.free_clusters), space.bytes_per_sector,
          cap(space.total_clusters)};
}

Result ioctl_is_removable(std::uint8_t drive) {
  int index = pc::drive_index(drive);
  if (index < 0) return {true, kInvalidDrive};
  switch (pc::drive_table().drive(index).kind) {
    case pc::DriveKind::kFloppy:
      return {false, 0};
    case pc::DriveKind::kFixed:
      return {false, 1};
    default:
      return {true, kInvalidFunction};  // a redirected drive answers like a network one
  }
}

Result ioctl_get_device_parameters(std::uint8_t drive, std::uint8_t* block, std::size_t size) {
  int index = pc::drive_index(drive);
  if (index < 0) return {true, kInvalidDrive};
  const pc::Drive& d = pc::drive_table().drive(index);
  if (d.kind == pc::DriveKind::kRedirected) return {true, kInvalidFunction};
  if (block == nullptr) return {true, kInvalidFunction};
  std::memset(block, 0, size);
  if (d.kind == pc::DriveKind::kFixed) {
    if (size > 1) block[1] = 5;
    pc::put16(block, size, 2, 0x0001);  // not removable
    pc::put16(block, size, 4, 1024);    // cylinders
    pc::put16(block, size, 7, 512);     // the BPB: bytes per sector
    if (size > 9) block[9] = 64;        // sectors per cluster
    if (size > 17) block[17] = 0xF8;
    return {false, 0};
  }
  pc::FloppyFormat f = pc::format_of(d.floppy_type);
  if (size > 1) block[1] = f.device_type;
  pc::put16(block, size, 4, f.cylinders);
  pc::put16(block, size, 7, 512);
  if (size > 9) block[9] = f.sectors_per_cluster;
  pc::put16(block, size, 10, 1);  // reserved sectors
  if (size > 12) block[12] = 2;   // FATs
  pc::put16(block, size, 13, f.root_entries);
  pc::put16(block, size, 15,
            static_cast<std::uint32_t>(f.cylinders) * f.heads * f.sectors_per_track);
  if (size > 17) block[17] = f.media;
  pc::put16(block, size, 18, f.sectors_per_fat);
  pc::put16(block, size, 20, f.sectors_per_track);
  pc::put16(block, size, 22, f.heads);
  return {false, 0};
}

// Bit 0: floppy drives present; bits 7-6: their number less one; bits 5-4: 80x25 colour.
std::uint16_t biosequip() {
  int n = pc::drive_table().floppy_count();
  std::uint16_t word = 0x0020;
  if (n > 0) word |= static_cast<std::uint16_t>(0x0001 | ((n - 1) & 3) << 6);
  return word;
}

Result bios_get_drive_parameters(std::uint8_t drive) {
  if (drive > 1 || pc::drive_table().drive(drive).kind != pc::DriveKind::kFloppy)
    return {true, 0x0100};  // AH = 01h, invalid parameter
  return {false, static_cast<std::uint16_t>(pc::drive_table().drive(drive).floppy_type)};
}

}  // namespace dos
