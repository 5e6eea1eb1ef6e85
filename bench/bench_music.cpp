// SPDX-License-Identifier: GPL-2.0-or-later
// The music test, headless: the peak memory of a whole run with a demo tune, and the speed
// with a tune that no card could play as written: 60,000 notes that all start and end at its
// first instant, so it ends at once and is restarted at every tick. The counter "realtime_x"
// is seconds of the music test per second of work. Run: build/bench/bench_music
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kNotes = 60000;
constexpr int kLongWaitMs = 60000;

std::string q(const fs::path& p) {
  return "'" + p.string() + "'";
}

int sh(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

void put_u32be(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Format 0, one track: every note on and off at tick 0, then the end of the track.
std::vector<std::uint8_t> zero_length_tune(int notes) {
  std::vector<std::uint8_t> events;
  for (int i = 0; i < notes; ++i) {
    auto key = static_cast<std::uint8_t>(36 + i % 48);
    events.insert(events.end(), {0x00, 0x90, key, 100, 0x00, 0x80, key, 0});
  }
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0,  0,   0,   6,   0,
                                    0,   0,   1,   0,   96, 'M', 'T', 'r', 'k'};
  put_u32be(file, static_cast<std::uint32_t>(events.size()));
  file.insert(file.end(), events.begin(), events.end());
  return file;
}

struct Outcome {
  double seconds = -1;  // wall time, or -1 when the run failed
  double peak_rss_mb = 0;
};

// Runs the program in dir with the arguments, its output dropped.
Outcome run_program(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string exe = QUORVEX_EXE;
  argv.push_back(exe.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome out;
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return out;
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out;
  out.seconds = std::chrono::duration<double>(t1 - t0).count();
  out.peak_rss_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return out;
}

struct MusicRun {
  fs::path root;
  fs::path disks[3];
  // crowded: the demo game with the 60,000-note tune as MUSIC 1; else the demo floppies.
  explicit MusicRun(bool crowded) {
    std::random_device rd;
    root = fs::temp_directory_path() / ("bench-music-" + std::to_string(rd()));
    fs::create_directories(root);
    fs::path set = fs::path(QUORVEX_BINARY_DIR) / "demo" / "floppies";
    if (crowded) {
      fs::path game = root / "game";
      fs::create_directories(game);
      fs::copy(fs::path(QUORVEX_BINARY_DIR) / "demo" / "game", game);
      auto tune = zero_length_tune(kNotes);
      std::ofstream(game / "QEL1.MID", std::ios::binary)
          .write(reinterpret_cast<const char*>(tune.data()),
                 static_cast<std::streamsize>(tune.size()));
      std::string qdiskset = std::string(QUORVEX_BINARY_DIR) + "/tools/qdiskset/qdiskset";
      sh(q(qdiskset) + " build --images " + q(game) + " " + q(root / "set"));
      set = root / "set";
    }
    for (int d = 0; d < 3; ++d) disks[d] = set / ("disk" + std::to_string(d + 1) + ".img");
  }
  ~MusicRun() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Installs, sets the card, plays MUSIC 1 for wait_ms and leaves.
  Outcome run(int wait_ms) const {
    fs::remove_all(root / "c");
    fs::create_directories(root / "c");
    std::ofstream(root / "music.txt")
        << "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 500\ninsert A: 2\n"
           "key Enter\nwait 500\ninsert A: 3\nkey Enter\nwait 500\nkey Enter\n"
           "key Down\nkey Enter\nkey Enter x5\nkey Down\nkey Enter\nkey Enter\n"
           "wait "
        << wait_ms << "\nkey Enter\nkey Down x2\nkey Enter\nkey Down x2\nkey Enter\n";
    Outcome out = run_program(
        root, {"--headless", "--start", std::string(QUORVEX_BINARY_DIR) + "/demo/start", "--floppy",
               "A=" + disks[0].string() + "," + disks[1].string() + "," + disks[2].string(), "--hd",
               "C=" + (root / "c").string(), "--launcher", "true", "--script", "music.txt"});
    if (!fs::exists(root / "c" / "QEL" / "CONFIG.INI")) out.seconds = -1;
    return out;
  }
};

// Peak resident memory of a whole run: the installation, then 20 s of the music test.
void BM_MusicTestPeakMemory(benchmark::State& state) {
  MusicRun run(false);
  for (auto _ : state) {
    Outcome o = run.run(20000);
    if (o.seconds < 0) {
      state.SkipWithError("the music test run failed");
      break;
    }
    state.SetIterationTime(o.seconds);
    state.counters["peak_rss_MB"] = o.peak_rss_mb;
  }
}
BENCHMARK(BM_MusicTestPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same run with the key at once (the test looks for a key before its first star and
// ends at once) and after 60 s: the difference is 60 s of music.
void BM_ZeroLengthTuneMusicTest(benchmark::State& state) {
  MusicRun run(true);
  for (auto _ : state) {
    double shortest = run.run(0).seconds, longest = run.run(kLongWaitMs).seconds;
    if (shortest < 0 || longest < 0) {
      state.SkipWithError("the music test run failed");
      break;
    }
    state.SetIterationTime(longest - shortest);
    state.counters["realtime_x"] = kLongWaitMs / 1000.0 / (longest - shortest);
  }
}
BENCHMARK(BM_ZeroLengthTuneMusicTest)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
