// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the demo game's files: our own data files, the qel1.exe script, and the sound
// driver files and test tunes built in the demo's sound folder.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds the demo game's folder from nothing: main clears the output directory, then writes the
// script as QEL1.EXE, a readme, generated data files and copies of the sound files. The generated
// bytes depend only on title, size and seed, so each run gives the same data. Failures are printed
// and gathered in one flag, so a single run reports them all before exiting with 2.
bool write(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error, such as a full disk, shows in the test
  // below.
  out.close();
  if (!out) std::fprintf(stderr, "make_demo_game: %s: cannot be written\n", p.c_str());
  return static_cast<bool>(out);
}

// A data file: a readable header line, then bytes that differ along the file.
std::string data_file(const std::string& title, std::size_t size, std::uint32_t seed) {
  // 0x1A is the DOS end-of-file mark: TYPE shows the title line and stops before the binary bytes.
  std::string s = "QEL demo data: " + title + "\r\n\x1A";
  // The xorshift steps below would stay at zero for ever from a zero state; seeds 1 to 8, which
  // main uses, all give a nonzero start.
  std::uint32_t x = seed * 2654435761u + 1;
  while (s.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s += static_cast<char>(x >> 24);
  }
  // Matters only when size is shorter than the header, which is then cut; otherwise the loop has
  // stopped at exactly size bytes.
  s.resize(size);
  return s;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_demo_game OUT_DIR QEL1_SCRIPT SOUND_DIR\n");
    return 1;
  }
  fs::path out = argv[1], script = argv[2], sound = argv[3];
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "make_demo_game: %s: %s\n", out.c_str(), ec.message().c_str());
    return 2;
  }
  bool ok = true;
  // The &= does not short-circuit, so later files are still written after a failure.
  ok &= write(out / "QEL1.EXE", slurp(script));
  ok &= write(out / "README.TXT",
              "QEL demo game for quorvex-setup.\r\n"
              "Everything on these three disks was made for the demo; it is not a real game.\r\n"
              "QEL.DAT is split over disks 1 and 2; the installer joins its two pieces.\r\n");
  const struct {
    const char* name;
    std::size_t size;
  } data[] = {{"MAP1.DAT", 61440},    {"MAP2.DAT", 73728},  {"MAP3.DAT", 98304},
              {"SPRITE.DAT", 180000}, {"QEL.DAT", 1300000}, {"FONT.DAT", 40000},
              {"SPEECH.DAT", 150000}, {"INTRO.ANI", 120000}};
  std::uint32_t seed = 1;
  // The seed follows the position in the table, so reordering the entries changes the files'
  // contents.
  for (const auto& d : data) ok &= write(out / d.name, data_file(d.name, d.size, seed++));
  const char* sound_files[] = {"CTMIDI2.DRV",  "CTMIDIP.DRV", "CTMIDIP2.DRV",
                               "CTMIDI16.DRV", "qel1.mid",    "qel2.mid",
                               "qel3.mid",     "qel4.mid",    "qel5.mid"};
  for (const char* name : sound_files) {
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The built file may carry the listed name or its upper-case form, which differ on a
    // case-sensitive file system; the copy is always upper case, as qel1.mid to QEL1.MID.
    fs::path built = sound / name;
    if (!fs::exists(built, ec)) built = sound / upper;
    if (!fs::exists(built, ec)) {
      std::fprintf(stderr, "make_demo_game: %s: not built\n", (sound / name).c_str());
      ok = false;
      continue;
    }
    ok &= write(out / upper, slurp(built));
  }
  return ok ? 0 : 2;
}
