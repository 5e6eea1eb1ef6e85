// Disk images for tests, made with mtools (mformat, mcopy, mmd, mattrib).
#pragma once

#include <filesystem>
#include <string>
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

}  // namespace qtest
