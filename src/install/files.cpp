// SPDX-License-Identifier: GPL-2.0-or-later
// Thin calls over the DOS file services, giving back DOS's own answers.
#include "install/files.h"

#include <cstring>

#include "pc/dir.h"
#include "pc/dos.h"

// Wraps the DOS handle calls, which signal failure through the carry flag. Create, open, read and
// write set FileError afresh on each call, so a caller tests it before making the next one. A copy
// loop stores ReadFile's result in size_ax, and WriteFile takes its length from there.
std::uint16_t size_ax = 0;
int FileError = 0;

int CreateOldFile(const char* name, std::uint16_t attributes) {
  dos::Result r = dos::create_new_file(name, attributes);
  FileError = r.carry ? r.ax : 0;
  return r.ax;
}

int OpenFile(const char* name, std::uint8_t mode) {
  dos::Result r = dos::open_file(name, mode);
  FileError = r.carry ? r.ax : 0;
  if (!r.carry) return r.ax;
  // Other error codes become -1 in the result, while FileError keeps the real number.
  switch (r.ax) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
      return r.ax;
    default:
      return -1;
  }
}

int ReadFile(void* buffer, int handle) {
  dos::Result r = dos::read_handle(static_cast<std::uint16_t>(handle), buffer, kTransferBytes);
  FileError = r.carry ? r.ax : 0;
  if (!r.carry) return r.ax;
  return (r.ax == 5 || r.ax == 6) ? r.ax : -1;
}

int WriteFile(const void* buffer, int handle) {
  dos::Result r = dos::write_handle(static_cast<std::uint16_t>(handle), buffer, size_ax);
  FileError = r.carry ? r.ax : 0;
  // DOS reports a full disk without carry, as a count below size_ax, so callers compare the two.
  if (!r.carry) return r.ax;
  return (r.ax == 5 || r.ax == 6) ? r.ax : -1;
}

void CloseFile(int handle) {
  dos::close_handle(static_cast<std::uint16_t>(handle));
}

void ChangeDisk(char letter) {
  dos::select_disk(static_cast<std::uint8_t>(letter - 'a'));
}

std::uint16_t GetAttr(const char* name) {
  return dos::get_attributes(name).ax;
}

void SetAttr(const char* name) {
  dos::set_attributes(name, 0);
}

int DelFile(const char* drive, const char* path) {
  char pattern[128];
  char name[13];
  // Only the second byte of the wide letter matters: 0xD0 - 0x8E = 0x42, 'B'.
  pattern[0] = static_cast<char>(static_cast<unsigned char>(drive[1]) - 0x8E);
  pattern[1] = ':';
  pattern[2] = 0;
  // At most 120 path characters follow the two of the drive, leaving room for the wildcard and
  // terminator.
  std::strncat(pattern, path, sizeof pattern - 8);
  std::strcat(pattern, "\\*.*");
  dos::ffblk found;
  int done = dos::findfirst(pattern, &found, 0x37);
  while (done == 0) {
    std::strcpy(name, found.ff_name);
    // Attributes are cleared first because DOS refuses to delete a read-only file.
    if (GetAttr(name) != 0) SetAttr(name);
    dos::delete_file(name);
    done = dos::findnext(&found);
  }
  return done;
}
