// SPDX-License-Identifier: GPL-2.0-or-later
// The members of a zip, 7z or (compressed) tar archive, read into memory through libarchive
// after its directory has been checked against the limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace images {

struct Member {
  std::string name;                // as the archive stores it
  std::vector<std::string> parts;  // its folders and its file name
  long long modified = 0;          // seconds since 1970
  std::vector<std::uint8_t> data;
};

// The archive's regular files in its order. False and *error (one phrase) when it is refused:
// more than kMaxEntries entries, an entry over kMaxEntryBytes or all over kMaxTotalBytes (all
// seen from the entries' headers before any data is unpacked), a name that is absolute, holds
// "..", control characters or an empty folder, the same name twice, a link or a device,
// encryption, or damage.
bool read_archive(const std::vector<std::uint8_t>& archive, std::vector<Member>* members,
                  std::string* error);

}  // namespace images
