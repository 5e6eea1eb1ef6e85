// SPDX-License-Identifier: GPL-2.0-or-later
// One 32-byte directory entry of a FAT volume.
#pragma once

#include <cstdint>

#include "fat/dos_name.h"

namespace fat {

struct DirectoryEntry {
  FcbName stored{};             // the name's 11 bytes as the directory holds them
  DosName name;                 // "BASE.EXT" or "BASE" in the case stored; a stored 05h read as E5h
  std::uint8_t attributes = 0;  // all eight bits as stored
  std::uint16_t time = 0, date = 0;  // DOS packed time and date of the last write
  std::uint32_t first_cluster = 0;
  std::uint32_t size = 0;  // as stored, even for a directory

  // The "." or ".." entry at the start of a sub-directory.
  bool is_dot() const;
};

enum class EntryKind {
  kEnd,       // the end mark: no entry follows
  kUnused,    // deleted, or part of a long name
  kNotAName,  // a name DOS could not have made; every field is read all the same
  kEntry,     // a file, a directory, a label, or a "." or ".." entry
};

// The entry at the 32 bytes from at.
EntryKind read_entry(const std::uint8_t* at, DirectoryEntry* out);

}  // namespace fat
