// Disk images for tests, made with mtools.
#include "support/fat_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qtest {
namespace {

void run(const std::string& command) {
  std::string quiet = "MTOOLS_NO_VFAT=1 MTOOLS_SKIP_CHECK=1 " + command + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(quiet.c_str()), 0) << command;
}

std::string q(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

std::filesystem::path make_image(const std::filesystem::path& image,
                                 const std::vector<ImageItem>& items, const std::string& format,
                                 const std::string& label) {
  std::filesystem::remove(image);
  run("mformat -i " + q(image.string()) + " " + format + " -C -v " + label + " ::");
  std::filesystem::path scratch = image.string() + ".item";
  for (const auto& item : items) {
    std::string target = q("::/" + item.dos_path);
    if (!item.dos_path.empty() && item.dos_path.back() == '/') {
      run("mmd -i " + q(image.string()) + " " +
          q("::/" + item.dos_path.substr(0, item.dos_path.size() - 1)));
    } else if (!item.attributes.empty()) {
      run("mattrib -i " + q(image.string()) + " " + item.attributes + " " + target);
    } else {
      std::ofstream(scratch, std::ios::binary) << item.content;
      run("mcopy -i " + q(image.string()) + " " + q(scratch.string()) + " " + target);
    }
  }
  std::filesystem::remove(scratch);
  return image;
}

}  // namespace qtest
