// SPDX-License-Identifier: GPL-2.0-or-later
// Disk images for tests, made with mtools.
#include "support/fat_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qtest {
namespace {

// Builds FAT images by running mtools commands through the shell, and can then patch a stored name
// directly in the image bytes. A failed command is a fatal test failure, but it returns only from
// this function, so make_image goes on to its next step.
void run(const std::string& command) {
  std::string quiet = "MTOOLS_NO_VFAT=1 MTOOLS_SKIP_CHECK=1 " + command + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(quiet.c_str()), 0) << command;
}

// The text must not contain a single quote itself.
std::string q(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

std::filesystem::path make_image(const std::filesystem::path& image,
                                 const std::vector<ImageItem>& items, const std::string& format,
                                 const std::string& label) {
  std::filesystem::remove(image);
  // format and label go in unquoted: format may hold several options, but label must be one plain
  // word.
  run("mformat -i " + q(image.string()) + " " + format + " -C -v " + label + " ::");
  std::filesystem::path scratch = image.string() + ".item";
  // Order matters: a folder must precede its files, and an attribute item must follow the file it
  // changes.
  for (const auto& item : items) {
    std::string target = q("::/" + item.dos_path);
    if (!item.dos_path.empty() && item.dos_path.back() == '/') {
      run("mmd -i " + q(image.string()) + " " +
          q("::/" + item.dos_path.substr(0, item.dos_path.size() - 1)));
    } else if (!item.attributes.empty()) {
      run("mattrib -i " + q(image.string()) + " " + item.attributes + " " + target);
    } else {
      // The temporary stream closes at the end of this statement, so the content is on disk before
      // mcopy reads it.
      std::ofstream(scratch, std::ios::binary) << item.content;
      run("mcopy -i " + q(image.string()) + " " + q(scratch.string()) + " " + target);
    }
  }
  std::filesystem::remove(scratch);
  return image;
}

void rename_stored_entry(const std::filesystem::path& image, std::string_view from,
                         std::string_view to) {
  // Stored names are 8 + 3 characters, padded with spaces and without a dot. Equal lengths keep
  // every later byte in place.
  ASSERT_EQ(from.size(), 11u);
  ASSERT_EQ(to.size(), 11u);
  std::string bytes;
  {
    std::ifstream in(image, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GE(bytes.size(), 512u);
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  // Directories begin at the root: after the reserved sectors and the FATs.
  std::size_t root = (u16(14) + static_cast<unsigned char>(bytes[16]) * u16(22)) * u16(11);
  // Entries are 32 bytes long. The scan runs on through the data area, so it reaches subfolders
  // too, and only the first match is renamed.
  for (std::size_t at = root; at + 32 <= bytes.size(); at += 32) {
    if (bytes.compare(at, 11, from) != 0) continue;
    bytes.replace(at, 11, to);
    std::ofstream(image, std::ios::binary | std::ios::trunc) << bytes;
    return;
  }
  FAIL() << "no entry " << from << " in " << image;
}

}  // namespace qtest
