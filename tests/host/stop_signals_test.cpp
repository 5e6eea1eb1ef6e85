// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl+C and SIGTERM: the run stops at the machine's next wait, the screenshot and the sound
// are finished up to that moment, and the status is the shell's 128 + the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "host/run.h"
#include "host/screenshot.h"
#include "host/stop_signals.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

int signal_to_raise = 0;
bool went_on = false;

// Plays half a second, gets the signal, then waits as a program does.
int sound_then_signal_then_delay() {
  dos::sound(440);
  dos::delay(500);
  std::raise(signal_to_raise);
  dos::delay(500);
  went_on = true;
  return 0;
}
int signal_then_getch() {
  std::raise(signal_to_raise);
  dos::getch();
  went_on = true;
  return 0;
}

std::uint32_t wav_data_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 44) return 0;
  return static_cast<std::uint8_t>(b[40]) | static_cast<std::uint8_t>(b[41]) << 8 |
         static_cast<std::uint8_t>(b[42]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[43])) << 24;
}

class StopSignals : public qtest::MachineTest {
 protected:
  void TearDown() override {
    host::release_stop_signals();
    MachineTest::TearDown();
  }
  qtest::TempDir dir_;
};

TEST_F(StopSignals, RunEndsWith128PlusTheSignalAndFinishesItsOutputs) {
  struct Case {
    int sig, status;
    int (*program)();
    std::uint32_t sound_bytes;
  } cases[] = {
      {SIGINT, 130, sound_then_signal_then_delay, 22050 * 4},
      {SIGTERM, 143, sound_then_signal_then_delay, 22050 * 4},
      {SIGINT, 130, signal_then_getch, 0},  // stopped, not "the script ran out" (4)
      {SIGTERM, 143, signal_then_getch, 0},
  };
  for (const auto& c : cases) {
    pc::reset_machine();
    signal_to_raise = c.sig;
    went_on = false;
    pc::MachineOptions o;
    o.headless = true;
    o.start_dir = qtest::demo_start_dir();  // a start directory the run accepts
    o.invocation_dir = dir_.str();
    o.screenshot = "end.png";
    o.audio_out = "a.wav";
    EXPECT_EQ(host::run(o, c.program), c.status) << c.sig;
    EXPECT_FALSE(went_on);
    EXPECT_EQ(host::read_indexed_png(dir_.file("end.png")).error, "");
    EXPECT_EQ(wav_data_bytes(dir_.file("a.wav")), c.sound_bytes) << c.sig;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
    // The run puts the signals back as it found them.
    struct sigaction now {};
    sigaction(c.sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    EXPECT_EQ(host::stop_signal(), 0);
  }
}

TEST_F(StopSignals, SecondSignalIsNotCaught) {
  host::catch_stop_signals();
  std::raise(SIGTERM);
  EXPECT_EQ(host::stop_signal(), SIGTERM);
  EXPECT_THROW(host::stop_if_signalled(), pc::ProgramExit);
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // the next one ends the process at once
  sigaction(SIGINT, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_DFL);
}

}  // namespace
