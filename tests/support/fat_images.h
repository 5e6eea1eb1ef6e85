// SPDX-License-Identifier: GPL-2.0-or-later
// Disk images for tests, made with mtools (mformat, mcopy, mmd, mattrib).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qtest {

// One step of building an image: a file with its content, a directory (content ignored,
// name ending in '/'), or attribute flags for mattrib ("+h", "+s", "+r") on a path.
struct ImageItem {
  std::string dos_path = {};  // "SUB/FILE.TXT"
  std::string content = {};
  std::string attributes = {};
};

// Formats a 1.44 MB image (or the mformat size given by format, e.g. "-f 720") with the
// label, puts the items on it and returns its path; fails the test when mtools fails.
std::filesystem::path make_image(const std::filesystem::path& image,
                                 const std::vector<ImageItem>& items,
                                 const std::string& format = "-f 1440",
                                 const std::string& label = "QDISK");

// Gives the first directory entry stored under `from` (11 bytes, as the directory holds it:
// "GAME    000") the stored name `to`, byte for byte; fails the test when there is none.
// Lets a test hold names mtools would not write: Big5 bytes, a backslash, a device.
void rename_stored_entry(const std::filesystem::path& image, std::string_view from,
                         std::string_view to);

}  // namespace qtest
