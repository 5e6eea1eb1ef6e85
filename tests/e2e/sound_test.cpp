// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program headless: install the demo game, set the card, run the music test, and
// check the sound in the --audio-out WAV file: the tune, its restart, silence after the key.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/sbk/midi_file.h"
#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::uint32_t u32le(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

// The left channel of a 16-bit stereo WAV file, as absolute values.
std::vector<int> left_levels(const std::vector<std::uint8_t>& wav) {
  std::vector<int> out;
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0) return out;
  std::size_t pos = 12;
  while (pos + 8 <= wav.size()) {
    std::uint32_t len = u32le(&wav[pos + 4]);
    if (std::memcmp(&wav[pos], "data", 4) == 0) {
      std::size_t end = std::min<std::size_t>(wav.size(), pos + 8 + len);
      for (std::size_t i = pos + 8; i + 4 <= end; i += 4)
        out.push_back(
            std::abs(static_cast<int>(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8)))));
      return out;
    }
    pos += 8 + len + (len & 1);
  }
  return out;
}

// Frames where sound rises above 1000 after at least 100 ms below 200.
std::vector<std::size_t> onsets(const std::vector<int>& level) {
  std::vector<std::size_t> found;
  std::size_t quiet = 0;
  for (std::size_t i = 0; i < level.size(); ++i) {
    if (level[i] > 1000 && quiet >= 4410) found.push_back(i);
    quiet = level[i] < 200 ? quiet + 1 : (level[i] > 1000 ? 0 : quiet);
  }
  return found;
}

// Installs the demo game from its floppy images into C: of dir, runs `script` (after the
// installation, at the game setup's first menu) and leaves; extra arguments follow.
qtest::ProgramRun install_and_run(const qtest::TempDir& dir, const std::string& script,
                                  std::vector<std::string> extra,
                                  const std::vector<std::string>& env = {}) {
  fs::path floppies = fs::path(QUORVEX_BINARY_DIR) / "demo" / "floppies";
  dir.mkdir("c");
  dir.write("sound.txt",
            "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 500\ninsert A: 2\n"
            "key Enter\nwait 500\ninsert A: 3\nkey Enter\nwait 500\nkey Enter\n" +
                script +
                "# leave the setup and the program\n"
                "key Down x2\nkey Enter\nkey Down x2\nkey Enter\n");
  std::string a = (floppies / "disk1.img").string() + "," + (floppies / "disk2.img").string() +
                  "," + (floppies / "disk3.img").string();
  std::vector<std::string> args = {"--headless",
                                   "--start",
                                   qtest::demo_start_dir(),
                                   "--floppy",
                                   "A=" + a,
                                   "--hd",
                                   "C=" + (dir.path() / "c").string(),
                                   "--script",
                                   "sound.txt",
                                   "--launcher",
                                   "/bin/true"};
  args.insert(args.end(), extra.begin(), extra.end());
  return qtest::run_quorvex(args, dir.str(), false, env);
}

// The card at its start values (a Sound Blaster 2.0); the music test with MUSIC 1 for seven
// seconds, a key, five seconds more.
constexpr const char* kMusicOneScript =
    "key Down\nkey Enter\nkey Enter x5\nkey Down\nkey Enter\nkey Enter\n"
    "wait 7000\nkey Enter\nwait 5000\n";
// The same with a Sound Blaster 16.
constexpr const char* kMusicOneOnSb16Script =
    "key Down\nkey Enter\nkey Enter\nkey Down x3\nkey Enter x4\nkey Down\nkey Enter\n"
    "key Enter\nwait 7000\nkey Enter\nwait 5000\n";

TEST(SoundEndToEnd, TheMusicTestPlaysRestartsAndFallsSilentInTheWavFile) {
  for (const char* device : {"fm", "soundfont"}) {
    SCOPED_TRACE(device);
    qtest::TempDir dir;
    auto run =
        install_and_run(dir, kMusicOneScript, {"--audio-out", "out.wav", "--midi-device", device});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("c/QEL/CONFIG.INI"), "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n");

    pc::sbk::Tune qel1;
    auto tune = read_bytes(dir.path() / "c/QEL/QEL1.MID");
    ASSERT_TRUE(pc::sbk::read_tune(tune.data(), tune.size(), &qel1, nullptr));
    std::vector<int> level = left_levels(read_bytes(dir.path() / "out.wav"));
    ASSERT_GT(level.size(), 44100u * 10);

    // The tune's start and its restart are the last two rises out of quiet; the restart comes
    // within one tick (54.925 ms) of the tune's end, both measured on the same attack.
    auto rises = onsets(level);
    ASSERT_GE(rises.size(), 2u);
    std::size_t start = rises[rises.size() - 2], again = rises.back();
    double late_ms =
        (static_cast<double>(again - start) - static_cast<double>(pc::frame_at(qel1.length))) *
        1000.0 / pc::kSampleRate;
    EXPECT_GE(late_ms, -1.0);
    EXPECT_LT(late_ms, 56.0);
    // It sounds in between (its last second is a dying pizzicato) ...
    for (std::size_t f = start; f + 11025 < start + pc::frame_at(qel1.length) - 44100; f += 11025)
      EXPECT_GT(*std::max_element(level.begin() + static_cast<long>(f),
                                  level.begin() + static_cast<long>(f + 11025)),
                500)
          << "at " << f;
    // ... and the last three seconds, after the key, are silent.
    EXPECT_EQ(*std::max_element(level.end() - 3 * 44100, level.end()), 0);
  }
}

// The two sides of a 16-bit stereo WAV file's samples, and whether they are the same.
bool sides_equal(const std::vector<std::uint8_t>& wav) {
  std::size_t data = 44;  // our writer's header
  for (std::size_t i = data; i + 4 <= wav.size(); i += 4)
    if (wav[i] != wav[i + 2] || wav[i + 1] != wav[i + 3]) return false;
  return true;
}

TEST(SoundEndToEnd, EachCardPlaysItsOwnChipsTheSameOnEveryRun) {
  qtest::TempDir sb2_once, sb2_again, sb16;
  for (const auto* dir : {&sb2_once, &sb2_again}) {
    auto run = install_and_run(*dir, kMusicOneScript, {"--audio-out", "out.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  auto run = install_and_run(sb16, kMusicOneOnSb16Script, {"--audio-out", "out.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(sb16.read("c/QEL/CONFIG.INI"),
            "DRIVE=CTMIDI16.DRV\r\nSOUND=A240 I7 D1 P330 H5 T3 \r\n");
  auto once = read_bytes(sb2_once.path() / "out.wav");
  ASSERT_GT(once.size(), 44100u * 4 * 10);
  EXPECT_TRUE(once == read_bytes(sb2_again.path() / "out.wav"));
  auto on_sb16 = read_bytes(sb16.path() / "out.wav");
  ASSERT_EQ(on_sb16.size(), once.size());
  EXPECT_FALSE(on_sb16 == once);
  EXPECT_TRUE(sides_equal(once));  // one OPL2: mono
}

// A machine without a soundfont: the card's FM chips play; the soundfont device cannot
// start and says where it looked.
TEST(SoundEndToEnd, WithoutASoundfontTheFmChipsPlayTheMusicTest) {
  qtest::TempDir dir;
  dir.mkdir("empty");
  std::string empty = (dir.path() / "empty").string();
  std::vector<std::string> env = {"XDG_DATA_HOME=" + empty, "XDG_DATA_DIRS=" + empty,
                                  "HOME=" + empty};
  auto fm = install_and_run(dir, kMusicOneScript, {"--audio-out", "fm.wav"}, env);
  ASSERT_EQ(fm.status, 0) << fm.err;
  EXPECT_EQ(fm.err, "");
  std::vector<int> level = left_levels(read_bytes(dir.path() / "fm.wav"));
  ASSERT_GT(level.size(), 44100u * 10);
  EXPECT_GT(*std::max_element(level.end() - 10 * 44100, level.end() - 6 * 44100), 1000);

  qtest::TempDir other;
  other.mkdir("empty");
  auto soundfont = install_and_run(other, kMusicOneScript, {"--midi-device", "soundfont"}, env);
  // (The script's keys then go astray behind the error panel.)
  auto lines = qtest::lines_of(soundfont.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("no General MIDI soundfont found (tried " + empty), std::string::npos)
      << lines[0];
}

TEST(SoundEndToEnd, ADamagedFmBankOrAnUnknownDeviceStopsTheProgramInOneLine) {
  qtest::TempDir dir;
  dir.write("cut.op2", std::string("#OPL_II#") + std::string(100, '\x20'));
  dir.write("machine.ini", "midi-device=\"fm\"\nfm-bank=\"" + dir.file("cut.op2") + "\"\n");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{"--fm-bank", dir.file("cut.op2")},
       "quorvex-setup: --fm-bank " + dir.file("cut.op2") +
           ": GENMIDI bank cut short (108 bytes of 6308)"},
      {{"--fm-bank", dir.file("none.op2")},
       "quorvex-setup: --fm-bank " + dir.file("none.op2") + ": No such file or directory"},
      {{"--midi-device", "opl4"}, "quorvex-setup: --midi-device opl4: fm or soundfont"},
      // The machine file takes them as it takes every long option.
      {{"--config", dir.file("machine.ini")},
       "quorvex-setup: --fm-bank " + dir.file("cut.op2") +
           ": GENMIDI bank cut short (108 bytes of 6308)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--start", qtest::demo_start_dir()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = qtest::run_quorvex(args, dir.str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.line + "\n");
  }
}

// A soundfont cut short: the libraries beneath the synthesizer have their say only through
// our one line, and the music test shows its error panel.
TEST(SoundEndToEnd, ATruncatedSoundfontGivesOneLineOfOursOnStandardError) {
  qtest::TempDir dir;
  // The start of a SoundFont file that announces a megabyte and ends after its first list.
  dir.write("cut.sf2", std::string("RIFF\x40\x42\x0F\x00sfbkLIST\x04\x00\x00\x00INFO", 24));
  auto run = install_and_run(
      dir,
      "key Down\nkey Enter\nkey Enter x5\nkey Down\nkey Enter\n"
      "snap panel.png\nkey Enter\n",
      {"--midi-device", "soundfont", "--soundfont", (dir.path() / "cut.sf2").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  auto lines = qtest::lines_of(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  const std::string& line = lines[0];
  EXPECT_EQ(line.rfind("quorvex-setup: sound: " + (dir.path() / "cut.sf2").string() +
                           ": the SoundFont cannot be loaded (",
                       0),
            0u)
      << line;
  EXPECT_EQ(line.back(), ')') << line;
  EXPECT_EQ(line.find("CRITICAL"), std::string::npos) << line;
  EXPECT_TRUE(fs::exists(dir.path() / "panel.png"));
}

}  // namespace
