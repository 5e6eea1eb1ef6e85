// A whole headless installation of a large folder-backed disk set against cp -r of the same
// files, in the same run: the installer's wall time and its ratio to cp's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 60;
constexpr std::size_t kFileBytes = 5 * 1024 * 1024;  // 300 MB in all

std::string q(const fs::path& p) {
  return "'" + p.string() + "'";
}

int sh(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

double seconds_of(const std::string& command) {
  auto t0 = std::chrono::steady_clock::now();
  int status = sh(command);
  auto t1 = std::chrono::steady_clock::now();
  if (status != 0) return -1.0;
  return std::chrono::duration<double>(t1 - t0).count();
}

struct LargeSet {
  fs::path root, game, set;
  LargeSet() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("bench-install-" + std::to_string(rd()));
    game = root / "game";
    set = root / "set";
    fs::create_directories(game);
    std::vector<char> data(kFileBytes);
    std::uint32_t x = 12345;
    for (int i = 0; i < kFiles; ++i) {
      for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x);
      }
      char name[16];
      std::snprintf(name, sizeof name, "DATA%02d.BIN", i);
      std::ofstream(game / name, std::ios::binary)
          .write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    std::ofstream(game / "QEL1.EXE") << "game\n";  // the hand-over's target (run as true)
    // Three disks of 110 MB each: the set splits files at both disk boundaries.
    std::string qdiskset = std::string(QUORVEX_BINARY_DIR) + "/tools/qdiskset/qdiskset";
    sh(q(qdiskset) + " build --capacity 115343360 " + q(game) + " " + q(set));
    std::ofstream(root / "install.txt") << "key Enter\nkey Enter\nkey Enter\nkey Enter\n"
                                           "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\n"
                                           "key Enter\nkey Enter\nkey Down x2\nkey Enter\n";
  }
  ~LargeSet() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string install_command(const fs::path& hd) const {
    return "cd " + q(root) + " && " + q(QUORVEX_EXE) + " --headless --start " +
           q(std::string(QUORVEX_BINARY_DIR) + "/demo/start") + " --floppy A=" + q(set / "disk1") +
           "," + q(set / "disk2") + "," + q(set / "disk3") + " --hd C=" + q(hd) +
           ",free=2G --launcher true --script install.txt";
  }
};

// Each command runs after a sync, so neither pays for the other's writeback; the flushed
// figures add the sync that puts the files on the disk.
void BM_InstallAgainstCp(benchmark::State& state) {
  LargeSet s;
  double cp_total = 0, install_total = 0, cp_flushed = 0, install_flushed = 0;
  int runs = 0;
  for (auto _ : state) {
    fs::remove_all(s.root / "cp");
    fs::remove_all(s.root / "hd");
    fs::create_directories(s.root / "hd");
    sh("sync");
    double cp = seconds_of("cp -r " + q(s.game) + " " + q(s.root / "cp"));
    double cp_sync = seconds_of("sync");
    double install = seconds_of(s.install_command(s.root / "hd"));
    double install_sync = seconds_of("sync");
    if (cp < 0 || install < 0) {
      state.SkipWithError("cp or the installation failed");
      break;
    }
    if (fs::file_size(s.root / "hd" / "QEL" / "DATA59.BIN") != kFileBytes) {
      state.SkipWithError("the installation is incomplete");
      break;
    }
    state.SetIterationTime(install);
    cp_total += cp;
    install_total += install;
    cp_flushed += cp + cp_sync;
    install_flushed += install + install_sync;
    ++runs;
  }
  if (runs > 0) {
    state.counters["cp_s"] = cp_total / runs;
    state.counters["install_s"] = install_total / runs;
    state.counters["ratio"] = install_total / cp_total;
    state.counters["ratio_flushed"] = install_flushed / cp_flushed;
    state.counters["MB"] = static_cast<double>(kFiles * kFileBytes) / (1024.0 * 1024.0);
  }
}
BENCHMARK(BM_InstallAgainstCp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
