// SPDX-License-Identifier: GPL-2.0-or-later
// The README's first command on a machine without a display: the headless demo installs the
// demo game from its three floppies, sets the card, plays a tune, quits and starts the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "support/disk_sets.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

// The loudest left-channel sample of each 100 ms of a 16-bit stereo WAV file.
std::vector<int> tenth_peaks(const std::vector<std::uint8_t>& wav) {
  std::vector<int> peaks;
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0) return peaks;
  for (std::size_t pos = 12; pos + 8 <= wav.size();) {
    std::uint32_t len = wav[pos + 4] | (wav[pos + 5] << 8) | (wav[pos + 6] << 16) |
                        (std::uint32_t{wav[pos + 7]} << 24);
    if (std::memcmp(&wav[pos], "data", 4) == 0) {
      std::size_t end = std::min<std::size_t>(wav.size(), pos + 8 + len);
      const std::size_t tenth = pc::kSampleRate / 10;
      for (std::size_t i = pos + 8, n = 0; i + 4 <= end; i += 4, ++n) {
        if (n % tenth == 0) peaks.push_back(0);
        int v = std::abs(static_cast<int>(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8))));
        peaks.back() = std::max(peaks.back(), v);
      }
      return peaks;
    }
    pos += 8 + len + (len & 1);
  }
  return peaks;
}

TEST(Demo, HeadlessRunInstallsSetsTheCardPlaysATuneAndHandsOverToTheGame) {
  ScratchDir data("demo");
  std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + quoted(data.path()) + " ";
  fs::path root = data / "quorvex-setup" / "demo";
  // A screenshot of an older script's run must not survive into this one's folder.
  fs::create_directories(root / "screens");
  write_file(root / "screens" / "99-stale.png", std::string("old"));

  auto r = run_command(env + quoted(QUORVEX_EXE) + " --demo");
  ASSERT_EQ(r.status, 0) << r.output;
  fs::path wav = root / "screens" / "sound.wav";
  EXPECT_NE(r.output.find("screenshots of each step go to " + (root / "screens").string()),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("everything it plays goes to " + wav.string()), std::string::npos)
      << r.output;
  EXPECT_NE(
      r.output.find("qel1.exe: the demo game was started in " + (root / "hd" / "QEL").string()),
      std::string::npos)
      << r.output;
  // The game found the settings the installer wrote, whatever the case of their name.
  EXPECT_NE(r.output.find("qel1.exe: its sound settings (CONFIG.INI):\n  DRIVE=CTMIDI2.DRV\n"
                          "  SOUND=A220 I7 D1 \n"),
            std::string::npos)
      << r.output;
  // Every file of the demo game, byte for byte; the card's default choices in config.ini.
  fs::path game = fs::path(QUORVEX_BINARY_DIR) / "demo" / "game";
  for (const auto& [name, bytes] : folder_files(game))
    EXPECT_EQ(read_file(root / "hd" / "QEL" / name), bytes) << name;
  std::string config = "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n";
  ASSERT_EQ(config.size(), 38u);
  EXPECT_EQ(read_file(root / "hd" / "QEL" / "CONFIG.INI"),
            std::vector<std::uint8_t>(config.begin(), config.end()));
  for (const char* shot : {"01-main-menu.png", "05-disk-1.png", "08-installed.png",
                           "11-sound-card.png", "14-music-test.png", "15-before-quitting.png"})
    EXPECT_GT(fs::file_size(root / "screens" / shot), 1000u) << shot;
  EXPECT_FALSE(fs::exists(root / "screens" / "99-stale.png"));

  // The music test is the run's last 8 seconds (the Esc is seen before the fifth star); the
  // tune sounds through nearly all of it, far longer than the installer's signals last.
  std::vector<std::uint8_t> sound = read_file(wav);
  std::vector<int> peaks = tenth_peaks(sound);
  ASSERT_GT(peaks.size(), 80u);
  auto sounding = std::count_if(peaks.end() - 80, peaks.end(), [](int p) { return p > 500; });
  EXPECT_GE(sounding, 60) << "of the last 80 tenths of a second";

  // A second run starts again from an empty hard disk, so it plays the same sound, which
  // --audio-out takes elsewhere. A file the user put on C: is moved aside, not emptied.
  fs::create_directories(root / "hd" / "MINE");
  write_file(root / "hd" / "MINE" / "NOTES.TXT", std::string("mine"));
  fs::path own = data / "own.wav";
  auto again = run_command(env + quoted(QUORVEX_EXE) + " --demo --audio-out " + quoted(own));
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("the demo's C: held files of yours: they are now in " +
                              (root / "hd-kept-1").string()),
            std::string::npos)
      << again.output;
  EXPECT_EQ(read_file(root / "hd-kept-1" / "MINE" / "NOTES.TXT"),
            (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
  EXPECT_FALSE(fs::exists(root / "hd" / "MINE"));
  EXPECT_NE(again.output.find("everything it plays goes to " + own.string()), std::string::npos)
      << again.output;
  EXPECT_TRUE(read_file(own) == sound);
  EXPECT_FALSE(fs::exists(wav));

  // The desktop entry's Play action: the demo's installation again, without the setup, and
  // nothing of it emptied.
  auto play = run_command(env + quoted(QUORVEX_EXE) + " --demo --play");
  EXPECT_EQ(play.status, 0) << play.output;
  EXPECT_NE(
      play.output.find("qel1.exe: the demo game was started in " + (root / "hd" / "QEL").string()),
      std::string::npos)
      << play.output;
  EXPECT_EQ(play.output.find("screenshots of each step"), std::string::npos) << play.output;
  EXPECT_TRUE(fs::exists(root / "hd" / "QEL" / "CONFIG.INI"));
}

}  // namespace
