// SPDX-License-Identifier: GPL-2.0-or-later
// A host directory made for one test and removed after it, with small file helpers.
#pragma once

#include <filesystem>
#include <string>

namespace qtest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // The host path of a name inside the directory (nothing is created).
  std::string file(const std::string& relative) const { return (path_ / relative).string(); }
  // Creates the parent directories as needed.
  std::filesystem::path write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  std::filesystem::path mkdir(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace qtest
