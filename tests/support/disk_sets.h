// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for tests of install disk sets: temporary folders, game files, catalogues, commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qtest {

// A fresh folder under the system's temporary directory, removed at the end of its scope.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag = "qtest");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Bytes that differ from file to file and from offset to offset.
std::vector<std::uint8_t> pattern_bytes(std::size_t size, std::uint32_t seed);
void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes);
void write_file(const std::filesystem::path& p, const std::string& text);
std::vector<std::uint8_t> read_file(const std::filesystem::path& p);

// One catalogue row and the catalogue bytes of a disk.
struct CatalogueRow {
  std::string ext;  // three bytes
  std::uint32_t size;
};
std::vector<std::uint8_t> catalogue(int file_count, int split_mark,
                                    const std::vector<CatalogueRow>& rows);

struct CommandResult {
  int status;          // exit status, or -1 when it did not exit normally
  std::string output;  // standard output and standard error
};
// Runs a shell command line (arguments already quoted).
CommandResult run_command(const std::string& command_line);
std::string quoted(const std::filesystem::path& p);

// Every regular file of a folder, by name (not recursive), with its bytes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> folder_files(
    const std::filesystem::path& dir);

}  // namespace qtest
