// SPDX-License-Identifier: GPL-2.0-or-later
// Per-test host directories.
#include "support/temp_dir.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace qtest {

// Gives each test a directory of its own under the system's temporary folder and deletes it with
// the object. The process number keeps parallel runs apart and the counter separates objects
// within one run. create_directory returns false when the name already exists, for instance left
// by an earlier process with the same number, and the loop then tries the next one.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  for (;;) {
    path_ = fs::temp_directory_path() /
            ("quorvex-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // The error code versions are used so that a failed clean-up does not throw out of the
  // destructor.
  std::error_code ec;
  // Read-only files and folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// Replaces a file already there. The temporary stream closes at the end of its statement, so the
// content is written out before the path is returned.
fs::path TempDir::write(const std::string& relative, const std::string& content) const {
  fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

// A missing file reads as an empty string; exists tells the two apart.
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& relative) const {
  return fs::exists(path_ / relative);
}

fs::path TempDir::mkdir(const std::string& relative) const {
  fs::create_directories(path_ / relative);
  return path_ / relative;
}

}  // namespace qtest
