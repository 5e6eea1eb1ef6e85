// SPDX-License-Identifier: GPL-2.0-or-later
// What the whole-process benchmarks share: scratch folders, files of known bytes, and commands
// run through the shell and timed.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace bench {

// The keys of an installation into C:\QEL from the three disks, and of leaving afterwards.
inline constexpr const char* kInstallKeys =
    "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ninsert A: 2\nkey Enter\n"
    "insert A: 3\nkey Enter\nkey Enter\nkey Down x2\nkey Enter\n";

inline std::string q(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

inline int sh(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// Wall seconds of a command, or -1 when it fails.
inline double seconds_of(const std::string& command) {
  auto t0 = std::chrono::steady_clock::now();
  int status = sh(command);
  auto t1 = std::chrono::steady_clock::now();
  if (status != 0) return -1.0;
  return std::chrono::duration<double>(t1 - t0).count();
}

inline std::vector<char> bytes_of(std::size_t size, std::uint32_t seed) {
  std::vector<char> data(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  return data;
}

inline void write(const std::filesystem::path& p, const std::vector<char>& data) {
  std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A folder under the temporary directory, removed with the object.
struct Scratch {
  std::filesystem::path root;
  explicit Scratch(const std::string& tag) {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("bench-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(root);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

}  // namespace bench
