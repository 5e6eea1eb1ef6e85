// SPDX-License-Identifier: GPL-2.0-or-later
// qdiskset over an archive of many small sets: verify --json, against which verify --against
// a manifest or a DAT file of the same sets is measured, per set, as whole processes with the
// page cache warm. 1,000 folder sets of 20 files of 1,000 bytes, and 100 image sets (hard
// links to one set's images, so that the archive takes no room). QUORVEX_QDISKSET=PATH times
// another build's qdiskset (one without --against skips those rows). verify -j 8 over 400 image
// sets is measured against -j 1 on the same 8 cores.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench_shell.h"

namespace fs = std::filesystem;
using bench::q;

namespace {

std::string qdiskset() {
  const char* other = std::getenv("QUORVEX_QDISKSET");
  return q(other && *other ? fs::path(other)
                           : fs::path(QUORVEX_BINARY_DIR) / "tools" / "qdiskset" / "qdiskset");
}

struct Archive {
  bench::Scratch scratch{"qdiskset"};
  std::string sets;  // every set folder, quoted, for one command line
  int count = 0;
  bool ok = false;

  Archive(bool images, int count_of_sets) : count(count_of_sets) {
    fs::path game = scratch.root / "game";
    fs::create_directories(game);
    for (int i = 0; i < 20; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d.DAT", i);
      bench::write(game / name, bench::bytes_of(1000, static_cast<std::uint32_t>(i)));
    }
    fs::path one = scratch.root / "one";
    if (bench::sh(qdiskset() + " build " + (images ? "--images " : "") + q(game) + " " + q(one)) !=
        0)
      return;
    for (int i = 0; i < count; ++i) {
      fs::path set = scratch.root / "archive" / ("set" + std::to_string(i));
      std::error_code ec;
      fs::create_directories(set.parent_path(), ec);
      if (images) {
        fs::create_directories(set);
        for (int k = 1; k <= 3; ++k) {
          std::string disk = "disk" + std::to_string(k) + ".img";
          fs::create_hard_link(one / disk, set / disk, ec);
        }
      } else {
        fs::copy(one, set, fs::copy_options::recursive, ec);
      }
      if (ec) return;
      sets += " " + q(set);
    }
    // Reading them for the records warms the page cache. Only a build with --against writes
    // the DAT; without it those rows are skipped.
    ok = bench::sh("(" + qdiskset() + " verify --json" + sets + " > " +
                   q(scratch.root / "archive.json") + ")") == 0;
    bench::sh("(" + qdiskset() + " dat" + sets + " > " + q(scratch.root / "archive.dat") + ")");
  }
};

Archive* archive(bool images, int count = 0) {
  static std::map<std::pair<bool, int>, std::unique_ptr<Archive>> kept;
  if (!count) count = images ? 100 : 1000;
  auto& slot = kept[{images, count}];
  if (!slot) slot = std::make_unique<Archive>(images, count);
  return slot.get();
}

// Times a command over the archive's sets, each repetition one process.
void time_archive(benchmark::State& state, const Archive* a, const std::string& command) {
  if (!a->ok) {
    state.SkipWithError("the archive cannot be built");
    return;
  }
  for (auto _ : state) {
    double s = bench::seconds_of(command + a->sets);
    if (s < 0) {
      state.SkipWithError("verify failed (or found a difference)");
      return;
    }
    state.SetIterationTime(s);
    state.counters["per_set_ms"] = 1000.0 * s / a->count;
  }
}

// against: "" for verify --json, else the record file's name in the scratch folder.
void run_verify(benchmark::State& state, bool images, const char* against) {
  Archive* a = archive(images);
  time_archive(state, a,
               *against ? qdiskset() + " verify --against " + q(a->scratch.root / against)
                        : qdiskset() + " verify --json");
}

void BM_VerifyJsonFolderSets(benchmark::State& state) {
  run_verify(state, false, "");
}
void BM_VerifyAgainstManifestFolderSets(benchmark::State& state) {
  run_verify(state, false, "archive.json");
}
void BM_VerifyAgainstDatFolderSets(benchmark::State& state) {
  run_verify(state, false, "archive.dat");
}
void BM_VerifyJsonImageSets(benchmark::State& state) {
  run_verify(state, true, "");
}
void BM_VerifyAgainstManifestImageSets(benchmark::State& state) {
  run_verify(state, true, "archive.json");
}
void BM_VerifyAgainstDatImageSets(benchmark::State& state) {
  run_verify(state, true, "archive.dat");
}

// verify -j N --against a DAT over 400 image sets, on 8 cores (taskset -c 0-7) for every N, so
// that -j 8 is measured against -j 1 on the same cores.
void BM_VerifyJobsImageSets(benchmark::State& state) {
  Archive* a = archive(true, 400);
  time_archive(state, a,
               "taskset -c 0-7 " + qdiskset() + " verify -j " + std::to_string(state.range(0)) +
                   " --against " + q(a->scratch.root / "archive.dat"));
}

}  // namespace

BENCHMARK(BM_VerifyJobsImageSets)
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyJsonFolderSets)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyAgainstManifestFolderSets)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyAgainstDatFolderSets)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyJsonImageSets)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyAgainstManifestImageSets)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyAgainstDatImageSets)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
