// The music test, headless, with a tune that no card could play as written: 60,000 notes
// that all start and end at its first instant, so it ends at once and is restarted at every
// tick. The counter "realtime_x" is seconds of the music test per second of work. Run:
// build/bench/bench_music
#include <benchmark/benchmark.h>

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

struct MusicRun {
  fs::path root;
  MusicRun() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("bench-music-" + std::to_string(rd()));
    fs::path game = root / "game";
    fs::create_directories(game);
    fs::copy(fs::path(QUORVEX_BINARY_DIR) / "demo" / "game", game);
    auto tune = zero_length_tune(kNotes);
    std::ofstream(game / "QEL1.MID", std::ios::binary)
        .write(reinterpret_cast<const char*>(tune.data()),
               static_cast<std::streamsize>(tune.size()));
    std::string qdiskset = std::string(QUORVEX_BINARY_DIR) + "/tools/qdiskset/qdiskset";
    sh(q(qdiskset) + " build --images " + q(game) + " " + q(root / "set"));
  }
  ~MusicRun() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Installs, sets the card, plays MUSIC 1 for wait_ms and leaves. The wall time, or -1.
  double seconds(int wait_ms) const {
    fs::remove_all(root / "c");
    fs::create_directories(root / "c");
    std::ofstream(root / "music.txt")
        << "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 500\ninsert A: 2\n"
           "key Enter\nwait 500\ninsert A: 3\nkey Enter\nwait 500\nkey Enter\n"
           "key Down\nkey Enter\nkey Enter x5\nkey Down\nkey Enter\nkey Enter\n"
           "wait "
        << wait_ms << "\nkey Enter\nkey Down x2\nkey Enter\nkey Down x2\nkey Enter\n";
    fs::path set = root / "set";
    std::string command = "cd " + q(root) + " && " + q(QUORVEX_EXE) + " --headless --start " +
                          q(std::string(QUORVEX_BINARY_DIR) + "/demo/start") +
                          " --floppy A=" + q(set / "disk1.img") + "," + q(set / "disk2.img") + "," +
                          q(set / "disk3.img") + " --hd C=" + q(root / "c") +
                          " --launcher true --script music.txt";
    auto t0 = std::chrono::steady_clock::now();
    int status = sh(command);
    auto t1 = std::chrono::steady_clock::now();
    if (status != 0 || fs::file_size(root / "c" / "QEL" / "QEL1.MID") < 8u * kNotes) return -1;
    return std::chrono::duration<double>(t1 - t0).count();
  }
};

// The same run with the key at once (the test then lasts one star, 4 s) and after 60 s:
// the difference is 56 s of music.
void BM_ZeroLengthTuneMusicTest(benchmark::State& state) {
  MusicRun run;
  double music = 0, work = 0;
  for (auto _ : state) {
    double shortest = run.seconds(0), longest = run.seconds(kLongWaitMs);
    if (shortest < 0 || longest < 0) {
      state.SkipWithError("the music test run failed");
      break;
    }
    state.SetIterationTime(longest - shortest);
    music += (kLongWaitMs - 4000) / 1000.0;
    work += longest - shortest;
  }
  if (work > 0) state.counters["realtime_x"] = music / work;
}
BENCHMARK(BM_ZeroLengthTuneMusicTest)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
