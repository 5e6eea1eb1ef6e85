// SPDX-License-Identifier: GPL-2.0-or-later
// Where the fields of a FAT12/FAT16 volume lie, and the values that mark things in them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fat {

// The boot sector and its BIOS parameter block.
inline constexpr std::size_t kBootSectorBytes = 512;
inline constexpr std::size_t kBootJump = 0, kBootOem = 3, kBytesPerSector = 11,
                             kSectorsPerCluster = 13, kReservedSectors = 14, kFatCount = 16,
                             kRootEntryCount = 17, kTotalSectors16 = 19, kMediaDescriptor = 21,
                             kSectorsPerFat = 22, kSectorsPerTrack = 24, kHeadCount = 26,
                             kTotalSectors32 = 32, kDriveNumber = 36, kBootSignature = 38,
                             kVolumeSerial = 39, kVolumeLabel = 43, kFileSystemType = 54,
                             kBootCode = 62, kBootSectorMark = 510;
inline constexpr std::uint8_t kExtendedBootSignature = 0x29;

// A directory entry.
inline constexpr std::size_t kEntryBytes = 32;
inline constexpr std::size_t kEntryName = 0, kEntryNameBytes = 11, kEntryAttributes = 11,
                             kEntryAccessDate = 18, kEntryTime = 22, kEntryDate = 24,
                             kEntryCluster = 26, kEntrySize = 28;
// The first byte of the name.
inline constexpr std::uint8_t kEndOfDirectory = 0x00, kDeletedEntry = 0xE5, kStoredE5 = 0x05;

// Attribute bits.
inline constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kLabel = 0x08,
                              kDirectory = 0x10, kArchive = 0x20;
inline constexpr std::uint8_t kDosAttributes = 0x3F;  // the bits DOS reports
inline constexpr std::uint8_t kLongNameAttributes = kReadOnly | kHidden | kSystem | kLabel;

// The largest disk image read, by the emulated drives and by qdiskset alike, checked before
// it is read: room for every FAT12 volume and the FAT16 ones a floppy set could use, short
// of FAT16's 2 GB.
inline constexpr std::uint64_t kMaxImageBytes = 512ull << 20;

// The cluster counts that make a FAT12 or a FAT16 volume; more is FAT32.
inline constexpr std::uint32_t kMaxFat12Clusters = 4084, kMaxFat16Clusters = 65524;
inline constexpr std::uint32_t kFirstDataCluster = 2;
// FAT values: free, bad, end of chain (from this value up).
inline constexpr std::uint32_t kFreeCluster = 0;
inline constexpr std::uint32_t kFat12Bad = 0xFF7, kFat12End = 0xFF8, kFat12LastMark = 0xFFF;
inline constexpr std::uint32_t kFat16Bad = 0xFFF7, kFat16End = 0xFFF8;

}  // namespace fat
