// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a directory entry field by field.
#include "fat/directory_entry.h"

#include <string_view>

#include "fat/bytes.h"
#include "fat/layout.h"

namespace fat {

bool DirectoryEntry::is_dot() const {
  // All 11 bytes are compared, padding included, so a name that merely begins with a dot does not
  // count.
  std::string_view n(stored.data(), stored.size());
  return n == ".          " || n == "..         ";
}

EntryKind read_entry(const std::uint8_t* at, DirectoryEntry* out) {
  // This and the next return leave *out untouched; callers may use it only for kEntry and
  // kNotAName.
  if (at[kEntryName] == kEndOfDirectory) return EntryKind::kEnd;
  const std::uint8_t attributes = at[kEntryAttributes];
  // All the long-name bits must be set together: a volume label carries just one of them and is
  // read as an entry.
  if (at[kEntryName] == kDeletedEntry || (attributes & kLongNameAttributes) == kLongNameAttributes)
    return EntryKind::kUnused;
  DirectoryEntry e;
  for (std::size_t k = 0; k < kEntryNameBytes; ++k)
    e.stored[k] = static_cast<char>(at[kEntryName + k]);
  FcbName name = e.stored;
  // Only the readable name gets E5h back; stored keeps the raw byte.
  if (at[kEntryName] == kStoredE5) name[0] = static_cast<char>(kDeletedEntry);
  e.name = from_fcb(name);
  e.attributes = attributes;
  e.time = static_cast<std::uint16_t>(get16(at, kEntryTime));
  e.date = static_cast<std::uint16_t>(get16(at, kEntryDate));
  e.first_cluster = get16(at, kEntryCluster);
  e.size = get32(at, kEntrySize);
  // Worked out before e is moved from, and on the raw bytes, since is_valid_entry_name()
  // translates 05h itself.
  const bool named = e.is_dot() || is_valid_entry_name(e.stored);
  *out = std::move(e);
  return named ? EntryKind::kEntry : EntryKind::kNotAName;
}

}  // namespace fat
