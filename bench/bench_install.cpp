// SPDX-License-Identifier: GPL-2.0-or-later
// Whole headless installations: how the time per file grows with the files of a set (folder
// and image sets), what unrelated files beside the volume files cost, and a large folder set
// against a bare 32 KB read/write loop and cp -r of the same files. Every figure is the wall
// time of whole processes, page cache warm. Run: build/bench/bench_install; the 1 GB set
// runs only with QUORVEX_BENCH_GB=1 (it needs about 3 GB of free disk).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_shell.h"

namespace fs = std::filesystem;
using bench::bytes_of;
using bench::kInstallKeys;
using bench::q;
using bench::Scratch;
using bench::seconds_of;
using bench::sh;
using bench::write;

namespace {

constexpr int kDisks = 3;
constexpr std::size_t kSmallBytes = 1000;

// A disk set on three folders or three images, and the installation of it.
struct DiskSet {
  Scratch scratch;
  std::vector<fs::path> disks;
  std::string last_file;  // installed last: its presence shows the installation finished
  explicit DiskSet(const std::string& tag) : scratch(tag) {
    std::ofstream(scratch.root / "install.txt") << kInstallKeys;
  }
  // Seconds of one whole installation into an empty hard disk, or -1.
  double install() const {
    fs::path hd = scratch.root / "hd";
    std::error_code ec;
    fs::remove_all(hd, ec);
    fs::create_directories(hd);
    sh("sync");
    std::string a;
    for (const auto& d : disks) a += (a.empty() ? "" : ",") + q(d);
    double s =
        seconds_of("cd " + q(scratch.root) + " && " + q(QUORVEX_EXE) + " --headless --start " +
                   q(std::string(QUORVEX_BINARY_DIR) + "/demo/start") + " --floppy A=" + a +
                   " --hd C=" + q(hd) + ",free=4G --launcher true --script install.txt");
    if (!fs::exists(hd / "QEL" / last_file)) return -1;
    return s;
  }
};

// Game files F0000.DAT ... of `size` bytes, the last one QEL1.EXE (the hand-over's target).
std::vector<std::string> game_names(int files) {
  std::vector<std::string> names;
  for (int i = 0; i + 1 < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%04d.DAT", i);
    names.emplace_back(name);
  }
  names.emplace_back("QEL1.EXE");
  return names;
}

// A folder set written directly, the files spread evenly over the disks (up to 255 a disk,
// which the catalogue allows and a floppy's root directory does not). Volume k is the
// game file's name with the three digits of k as its extension.
std::unique_ptr<DiskSet> folder_set(int files, std::size_t size, int unrelated = 0) {
  auto set = std::make_unique<DiskSet>("folders");
  auto names = game_names(files);
  set->last_file = names.back();
  int per_disk = (files + kDisks - 1) / kDisks;
  int volume = 0;
  for (int d = 0; d < kDisks; ++d) {
    fs::path disk = set->scratch.root / ("disk" + std::to_string(d + 1));
    fs::create_directories(disk);
    std::vector<char> cat = {0, 0, 0, 0, 0, 0};
    int rows = 0;
    for (; rows < per_disk && volume < files; ++rows, ++volume) {
      const std::string& name = names[static_cast<std::size_t>(volume)];
      char digits[16];
      std::snprintf(digits, sizeof digits, "%03d", volume % 1000);
      write(disk / (name.substr(0, name.find('.')) + "." + digits),
            bytes_of(size, static_cast<std::uint32_t>(volume)));
      std::string ext = name.substr(name.find('.') + 1);
      cat.insert(cat.end(), {ext[0], ext[1], ext[2], 0});
      for (int k = 0; k < 4; ++k) cat.push_back(static_cast<char>(size >> (8 * k)));
    }
    cat[0] = static_cast<char>(rows);
    cat[1] = static_cast<char>(rows >> 8);
    write(disk / ("DISK" + std::to_string(d) + ".INF"), cat);
    if (d == 0)
      for (int u = 0; u < unrelated; ++u) {
        char name[32];
        std::snprintf(name, sizeof name, "U%04d.TXT", u);
        write(disk / name, bytes_of(16, static_cast<std::uint32_t>(u)));
      }
    set->disks.push_back(disk);
  }
  return set;
}

// The same files as 1.44 MB images, laid out as folder_set lays them.
std::unique_ptr<DiskSet> image_set(int files, std::size_t size) {
  auto set = std::make_unique<DiskSet>("images");
  auto names = game_names(files);
  set->last_file = names.back();
  fs::path game = set->scratch.root / "game";
  fs::create_directories(game);
  int per_disk = (files + kDisks - 1) / kDisks;
  std::ofstream layout(set->scratch.root / "layout.txt");
  for (int i = 0; i < files; ++i) {
    if (i > 0 && i % per_disk == 0) layout << "--\n";
    write(game / names[static_cast<std::size_t>(i)], bytes_of(size, static_cast<std::uint32_t>(i)));
    layout << names[static_cast<std::size_t>(i)] << "\n";
  }
  layout.close();
  std::string qdiskset = std::string(QUORVEX_BINARY_DIR) + "/tools/qdiskset/qdiskset";
  if (sh(q(qdiskset) + " build --images --layout " + q(set->scratch.root / "layout.txt") + " " +
         q(game) + " " + q(set->scratch.root / "set")) != 0)
    return nullptr;
  for (int d = 1; d <= kDisks; ++d)
    set->disks.push_back(set->scratch.root / "set" / ("disk" + std::to_string(d) + ".img"));
  return set;
}

// Sets are built once per process and kept for the repetitions.
template <typename Make>
DiskSet* kept(const std::string& key, Make make) {
  static std::map<std::string, std::unique_ptr<DiskSet>> sets;
  auto& slot = sets[key];
  if (!slot) slot = make();
  return slot.get();
}

void run_installs(benchmark::State& state, DiskSet* set, int files) {
  if (!set) {
    state.SkipWithError("the disk set cannot be built");
    return;
  }
  for (auto _ : state) {
    double s = set->install();
    if (s < 0) {
      state.SkipWithError("the installation failed");
      return;
    }
    state.SetIterationTime(s);
    state.counters["per_file_ms"] = 1000.0 * s / files;
  }
}

// Time per file as the set grows: folders up to 765 files (255 a disk), images up to 660
// (a floppy's root directory holds 224 entries).
void BM_InstallFolderSet(benchmark::State& state) {
  int files = static_cast<int>(state.range(0));
  run_installs(
      state,
      kept("folders" + std::to_string(files), [&] { return folder_set(files, kSmallBytes); }),
      files);
}
BENCHMARK(BM_InstallFolderSet)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(660)
    ->Arg(765)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_InstallImageSet(benchmark::State& state) {
  int files = static_cast<int>(state.range(0));
  run_installs(
      state, kept("images" + std::to_string(files), [&] { return image_set(files, kSmallBytes); }),
      files);
}
BENCHMARK(BM_InstallImageSet)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(660)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Ten volume files on a folder disk that also holds other files.
void BM_InstallBesideUnrelatedFiles(benchmark::State& state) {
  int unrelated = static_cast<int>(state.range(0));
  run_installs(state,
               kept("unrelated" + std::to_string(unrelated),
                    [&] { return folder_set(10, kSmallBytes, unrelated); }),
               10);
}
BENCHMARK(BM_InstallBesideUnrelatedFiles)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(3000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 591 files of 1,000 bytes (197 a disk) installed from images, against cp -r of the same
// files from the game folder the images were built from, each after a sync, in the same
// repetition. The iteration time is the installer's; cp's is a counter.
void BM_InstallSmallFilesAgainstCp(benchmark::State& state) {
  constexpr int kFiles = 591;
  DiskSet* set = kept("small591", [] { return image_set(kFiles, kSmallBytes); });
  if (!set) {
    state.SkipWithError("the disk set cannot be built");
    return;
  }
  fs::path root = set->scratch.root;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove_all(root / "cp", ec);
    sh("sync");
    double cp = seconds_of("cp -r " + q(root / "game") + " " + q(root / "cp"));
    fs::remove_all(root / "cp", ec);
    double install = set->install();
    if (cp < 0 || install < 0) {
      state.SkipWithError("cp or the installation failed");
      return;
    }
    state.SetIterationTime(install);
    state.counters["cp_s"] = cp;
    state.counters["install_s"] = install;
  }
}
BENCHMARK(BM_InstallSmallFilesAgainstCp)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A large folder set of 5 MB files (60 for 300 MB, 205 for 1 GB) on three disks, against the
// loop and cp -r of the game folder, each after a sync so none pays for another's writeback.
// The iteration time is the installer's; the peers are counters.
struct LargeSet {
  std::unique_ptr<DiskSet> set;
  fs::path game;
  LargeSet(int files, std::uint64_t disk_bytes) {
    set = std::make_unique<DiskSet>("large");
    set->last_file = "QEL1.EXE";
    game = set->scratch.root / "game";
    fs::create_directories(game);
    for (int i = 0; i < files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "DATA%03d.BIN", i);
      write(game / name, bytes_of(5u << 20, static_cast<std::uint32_t>(i)));
    }
    std::ofstream(game / "QEL1.EXE") << "game\n";
    std::string qdiskset = std::string(QUORVEX_BINARY_DIR) + "/tools/qdiskset/qdiskset";
    if (sh(q(qdiskset) + " build --capacity " + std::to_string(disk_bytes) + " " + q(game) + " " +
           q(set->scratch.root / "set")) != 0) {
      set.reset();
      return;
    }
    for (int d = 1; d <= kDisks; ++d)
      set->disks.push_back(set->scratch.root / "set" / ("disk" + std::to_string(d)));
    sh("cat " + q(game) + "/* " + q(set->scratch.root / "set") + "/*/* >/dev/null");  // warm
  }
};

void run_large(benchmark::State& state, int files, std::uint64_t disk_bytes) {
  static std::map<int, std::unique_ptr<LargeSet>> sets;
  auto& slot = sets[files];
  if (!slot) slot = std::make_unique<LargeSet>(files, disk_bytes);
  LargeSet& s = *slot;
  if (!s.set) {
    state.SkipWithError("the disk set cannot be built");
    return;
  }
  fs::path root = s.set->scratch.root;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove_all(root / "cp", ec);
    fs::remove_all(root / "loop", ec);
    sh("sync");
    double cp = seconds_of("cp -r " + q(s.game) + " " + q(root / "cp"));
    fs::remove_all(root / "cp", ec);
    fs::create_directories(root / "loop");
    sh("sync");
    double loop = seconds_of(q(COPY_LOOP_EXE) + " " + q(s.game) + " " + q(root / "loop"));
    fs::remove_all(root / "loop", ec);
    double install = s.set->install();
    if (cp < 0 || loop < 0 || install < 0) {
      state.SkipWithError("cp, the loop or the installation failed");
      return;
    }
    state.SetIterationTime(install);
    state.counters["cp_s"] = cp;
    state.counters["loop_s"] = loop;
    state.counters["install_s"] = install;
    state.counters["MB"] = static_cast<double>(files) * 5.0;
  }
}

void BM_InstallLargeFolderSet300MB(benchmark::State& state) {
  run_large(state, 60, 110u << 20);
}
BENCHMARK(BM_InstallLargeFolderSet300MB)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_InstallLargeFolderSet1GB(benchmark::State& state) {
  const char* gb = std::getenv("QUORVEX_BENCH_GB");
  if (!gb || std::string(gb) != "1") {
    state.SkipWithError("set QUORVEX_BENCH_GB=1 to run the 1 GB set");
    for (auto _ : state) {
    }
    return;
  }
  run_large(state, 205, 350u << 20);
}
BENCHMARK(BM_InstallLargeFolderSet1GB)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
