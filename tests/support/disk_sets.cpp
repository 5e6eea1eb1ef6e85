// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for tests of install disk sets: temporary folders, game files, catalogues, commands.
#include "support/disk_sets.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace qtest {
namespace fs = std::filesystem;

// Gives tests a private folder, fills it with repeatable bytes and hand-built catalogues, runs
// commands and collects the files they leave. ScratchDir owns its folder until its destructor
// runs, so paths taken from it are of no use afterwards. File contents travel as whole byte
// vectors, which lets folder_files results be compared directly.
ScratchDir::ScratchDir(const std::string& tag) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / (tag + "-" + std::to_string(rd()));
    std::error_code ec;
    // False means that the name exists or that creation failed; both lead to another random
    // number, up to 100 tries.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // A test may have taken away the owner's rights, which would block the removal. The error_code
  // forms keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> pattern_bytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> b(size);
  // Xorshift never leaves zero, so the added constant matters: seed 0 starts from 12345.
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b[i] = static_cast<std::uint8_t>(x);
  }
  return b;
}

void write_file(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // This also catches a failed open, since writing to such a stream fails too.
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

void write_file(const fs::path& p, const std::string& text) {
  write_file(p, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> catalogue(int file_count, int split_mark,
                                    const std::vector<CatalogueRow>& rows) {
  // Six header bytes, then eight per row. file_count is stored as given and not checked against
  // rows.
  std::vector<std::uint8_t> b = {
      static_cast<std::uint8_t>(file_count), static_cast<std::uint8_t>(file_count >> 8), 0, 0,
      static_cast<std::uint8_t>(split_mark), static_cast<std::uint8_t>(split_mark >> 8)};
  for (const auto& r : rows) {
    for (int k = 0; k < 3; ++k) b.push_back(static_cast<std::uint8_t>(r.ext[k]));
    b.push_back(0);
    // Low byte first: 0x12345 becomes 45 23 01 00.
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(r.size >> (8 * k)));
  }
  return b;
}

CommandResult run_command(const std::string& command_line) {
  std::string full = command_line + " 2>&1";
  FILE* pipe = ::popen(full.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  int status = ::pclose(pipe);
  // pclose waits for the shell to end; reading to the end beforehand keeps the output complete.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string quoted(const fs::path& p) {
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again.
  std::string s = "'";
  for (char c : p.string()) {
    if (c == '\'')
      s += "'\\''";
    else
      s += c;
  }
  return s + "'";
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> folder_files(const fs::path& dir) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.emplace_back(e.path().filename().string(), read_file(e.path()));
  // Directory order is unspecified; sorting by name makes two listings comparable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace qtest
