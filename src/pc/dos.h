// SPDX-License-Identifier: GPL-2.0-or-later
// MS-DOS and BIOS services as the program calls them, the speaker, and the critical-error
// hook. Results follow DOS: on failure the carry flag is set and ax holds the DOS error number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/clock.h"  // delay, getvect, setvect
#include "pc/vga.h"    // outport, outportb, inportb, peekb, pokeb

namespace dos {

// MS-DOS error numbers.
enum Error : std::uint16_t {
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidAccessCode = 12,
  kInvalidDrive = 15,
  kWriteProtected = 19,
  kDriveNotReady = 21,
  kGeneralFailure = 31,
  kFileExists = 80,
};

// File attribute bits.
enum Attribute : std::uint8_t {
  FA_RDONLY = 0x01,
  FA_HIDDEN = 0x02,
  FA_SYSTEM = 0x04,
  FA_LABEL = 0x08,
  FA_DIREC = 0x10,
  FA_ARCH = 0x20,
};

struct Result {
  bool carry;        // set on failure
  std::uint16_t ax;  // the value, or the DOS error number when carry is set
};

// int 21h services. Drive numbers: 0 = A for select_disk/current_disk; 0 = the current
// drive and 1 = A for the others.
Result create_file(const char* path, std::uint16_t attributes);  // 3Ch: empties an existing file
Result create_new_file(const char* path, std::uint16_t attributes);                  // 5Bh
Result open_file(const char* path, std::uint8_t access);                             // 3Dh
Result close_handle(std::uint16_t handle);                                           // 3Eh
Result read_handle(std::uint16_t handle, void* buffer, std::uint16_t count);         // 3Fh
Result write_handle(std::uint16_t handle, const void* buffer, std::uint16_t count);  // 40h
Result delete_file(const char* path);                                                // 41h
Result seek_handle(std::uint16_t handle, std::uint8_t whence, std::int32_t offset,
                   std::uint32_t* position);                        // 42h
Result get_attributes(const char* path);                            // 4300h, ax = attributes
Result set_attributes(const char* path, std::uint16_t attributes);  // 4301h
void select_disk(std::uint8_t drive);                               // 0Eh
std::uint8_t current_disk();                                        // 19h

struct DiskFree {
  std::uint16_t sectors_per_cluster;  // 0xFFFF for an invalid drive
  std::uint16_t available_clusters;
  std::uint16_t bytes_per_sector;
  std::uint16_t total_clusters;
};
DiskFree get_disk_free(std::uint8_t drive);  // 36h

Result ioctl_is_removable(std::uint8_t drive);  // 4408h: ax 0 removable, 1 fixed
// 440Dh category 08h minor 60h: fills a device parameter block (byte 1 = device type,
// 5 for a fixed disk, 7 for a 1.44 MB floppy).
Result ioctl_get_device_parameters(std::uint8_t drive, std::uint8_t* block, std::size_t size);

// BIOS.
std::uint16_t biosequip();  // int 11h: the equipment word
// int 13h function 08h: carry on error; else ax's low byte holds the drive type (BL).
Result bios_get_drive_parameters(std::uint8_t drive);

// The PC speaker.
void sound(unsigned frequency_hz);
void nosound();

// The critical-error hook. The handler is called inside the failing DOS operation, on the
// program's own thread; it answers with _hardresume (1 retry, 2 abort), which does not return.
using harderr_handler = int (*)(int errval, int ax, int bp, int si);
void _harderr(harderr_handler handler);
[[noreturn]] void _hardresume(int answer);
enum { _HARDERR_IGNORE = 0, _HARDERR_RETRY = 1, _HARDERR_ABORT = 2, _HARDERR_FAIL = 3 };

}  // namespace dos
