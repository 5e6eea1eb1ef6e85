// SPDX-License-Identifier: GPL-2.0-or-later
// Speaker tones rendered in machine time into the audio stream.
#include <cstdint>
#include <vector>

#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/speaker.h"
#include "support/collecting_sink.h"
#include "support/machine_test.h"

namespace {

// Plays tones through the dos calls and checks the stereo frames that reach a collecting sink, the
// speaker's own list of tones and the timer interrupt. Time moves by dos::delay(), so the expected
// counts are exact. The sink is a fixture member registered by address, so it is removed before
// the fixture goes.
class Speaker : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    pc::audio().add_sink(&sink);
  }
  void TearDown() override {
    pc::audio().remove_sink(&sink);
    MachineTest::TearDown();
  }
  qtest::CollectingSink sink;
};

TEST_F(Speaker, ToneSoundsExactlyForItsMachineTime) {
  dos::sound(1000);
  dos::delay(10);
  dos::nosound();
  dos::delay(10);
  // 20 ms at 44100 frames a second is 882 frames of two samples each.
  ASSERT_EQ(sink.samples.size(), 2u * 882);
  int loud = 0;
  for (std::size_t f = 0; f < 441; ++f) loud += sink.samples[2 * f] != 0;
  EXPECT_EQ(loud, 441);
  for (std::size_t f = 441; f < 882; ++f) EXPECT_EQ(sink.samples[2 * f], 0) << f;
  // 1000 Hz: the wave changes sign every 22 or 23 frames.
  EXPECT_GT(sink.samples[0], 0);
  EXPECT_LT(sink.samples[2 * 30], 0);

  const auto& tones = pc::speaker().tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].start, 0);
  EXPECT_EQ(tones[0].frequency_hz, 1000u);
  EXPECT_EQ(tones[1].start, 10000);
  EXPECT_EQ(tones[1].frequency_hz, 0u);
}

TEST_F(Speaker, TimerTicksFireEvery54925MicrosecondsOfMachineTime) {
  static int ticks;
  // Static because a handler without captures cannot reach a local; reset in case the test runs
  // again.
  ticks = 0;
  auto old = dos::getvect(0x1C);
  dos::setvect(0x1C, [] { ++ticks; });
  dos::delay(1000);
  EXPECT_EQ(ticks, 18);  // 18 * 54.925 = 988.65 ms
  dos::delay(100);
  EXPECT_EQ(ticks, 20);  // 20 * 54.925 = 1098.5 ms
  dos::setvect(0x1C, old);
}

}  // namespace
