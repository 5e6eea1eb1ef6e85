// SPDX-License-Identifier: GPL-2.0-or-later
// The music test: the error panel, the tune chosen, the stars in machine time, the sound.
#include "sound/music_test.h"

#include <fstream>
#include <iterator>

#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/sbk/midi_driver.h"
#include "pc/sbk/midi_file.h"
#include "sound/playback.h"
#include "sound/settings.h"
#include "support/collecting_sink.h"
#include "support/sound_fixture.h"
#include "texts/sound_music_test.h"

namespace {

class MusicTest : public qtest::ListeningSoundTest {
 protected:
  // The one star drawn in colour 9, or -1.
  static int lit_star() {
    int found = -1;
    for (int k = 0; k < 5; ++k)
      for (int y = 154; y < 169; ++y)
        for (int x = 229 + 16 * k; x < 245 + 16 * k; ++x)
          if (pc::vga().pixel(x, y) == 9) found = k;
    return found;
  }
  static inline std::vector<std::pair<double, int>> lit;
  static std::size_t frame_now() {
    return static_cast<std::size_t>(pc::frame_at(pc::clock().now()));
  }
};

TEST_F(MusicTest, NoCardGivesTheSoundErrorPanel) {
  CardNum = 1;
  WriteSet();
  keys("x");
  EXPECT_EQ(PlayTest(), 1);
  ASSERT_EQ(host.screens.size(), 1u);
  EXPECT_TRUE(shows(host.screens[0], Menu10[0], 229, 124, 11, 14));
  EXPECT_TRUE(shows(host.screens[0], Menu10[1], 229, 154, 11, 14));
  EXPECT_EQ(dos::getvect(0x1C) == midiloopc, false);
}

TEST_F(MusicTest, MusicThreePlaysQel3WhileTheStarsRunAndAKeyEndsItAfterTheNextWait) {
  WriteSet();  // the start values: Sound Blaster 2.0 at 220h, interrupt 7, DMA 1
  pc::sbk::Tune qel3;
  {
    std::ifstream f(c.path() / "QEL3.MID", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_TRUE(pc::sbk::read_tune(bytes.data(), bytes.size(), &qel3, nullptr));
  }
  keys("DDE");  // MUSIC 3
  double t0 = pc::clock().now_ms();
  // The third star is lit from 8 s to 10 s after the panel appears; the key comes at 9 s.
  host.add(t0 + 9000, "q");
  struct Seen {
    double at_ms;
    std::uint64_t tune_end_frame;
  };
  std::vector<Seen> seen;
  host.on_poll = [&] {
    seen.push_back({pc::clock().now_ms(), pc::sbk::midi_driver().sequencer.end_frame()});
  };
  // Chained behind the music test's hook: which star is lit (colour 9) at each tick.
  lit.clear();
  dos::setvect(0x1C, [] { lit.emplace_back(pc::clock().now_ms(), lit_star()); });
  std::size_t playing_from = frame_now();
  EXPECT_EQ(PlayTest(), 0);
  double end_ms = pc::clock().now_ms();
  std::size_t stopped_at = frame_now();
  host.on_poll = nullptr;

  // Looked for a key before each star: at 0, 4, 8 and 12 seconds; the last one found it.
  ASSERT_EQ(seen.size(), 4u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_NEAR(seen[i].at_ms - t0, 4000.0 * static_cast<double>(i), 1.0);
    EXPECT_EQ(seen[i].tune_end_frame, pc::frame_at(qel3.length));
  }
  EXPECT_NEAR(end_ms - t0, 12000.0, 1.0);
  // Star k is lit from 4k to 4k + 2 seconds, and none in between.
  ASSERT_GT(lit.size(), 200u);
  for (const auto& [at, star] : lit) {
    double t = at - t0;
    if (t >= 12000.0) break;
    int phase = static_cast<int>(t / 2000.0);
    EXPECT_EQ(star, phase % 2 == 0 ? phase / 2 : -1) << "at " << t << " ms";
  }
  // The tune menu opened on MUSIC 1.
  ASSERT_EQ(host.screens.size(), 1u);
  EXPECT_TRUE(shows(host.screens[0], Menu11[1], 229, 154, 12, 13));
  EXPECT_TRUE(shows(host.screens[0], Menu11[3], 229, 214, 11, 14));
  // The tune sounded through the whole test (it repeats: qel3 lasts five seconds) ...
  ASSERT_LE(qel3.length, 5000000);
  for (std::size_t f = playing_from; f + 22050 <= stopped_at; f += 22050)
    EXPECT_GT(sink.peak(f, f + 22050), 500) << "at frame " << f;
  // ... and nothing sounds once the stop's 10 ms fade after the key has played out.
  pc::clock().advance_by_ms(1000);
  EXPECT_EQ(sink.peak(stopped_at + 441, frame_now()), 0);
  EXPECT_NE(dos::getvect(0x1C), midiloopc);
  EXPECT_EQ(lpMidiBuf, nullptr);
}

TEST_F(MusicTest, AnArrowKeyEndsTheTestWithOneCodeAndEscapeDoesNotPickATune) {
  WriteSet();
  keys("xE");  // Escape does nothing in the tune menu; Enter picks MUSIC 1
  host.add(pc::clock().now_ms() + 100, "D");
  PlayTest();
  EXPECT_EQ(pc::keyboard().size(), 1u);  // the scan code of Down is left for the setup menu
  EXPECT_EQ(pc::keyboard().pop(), 80);
}

}  // namespace
