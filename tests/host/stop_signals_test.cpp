// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl+C, SIGTERM and SIGHUP: the run stops at the machine's next wait, the screenshot and the
// sound are finished up to that moment, and the status is the shell's 128 + the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "host/run.h"
#include "host/screenshot.h"
#include "host/stop_signals.h"
#include "install/io.h"
#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/stdio.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "support/run_program.h"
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

// The copy engine's way: the call for a disk, a file made in C:\QEL, then the signal.
int signal_during_a_copy() {
  BeepWait();
  dos::mkdir("C:\\QEL");
  dos::FILE* f = dos::fopen("C:\\QEL\\GAME.DAT", "wb");
  dos::fclose(f);
  std::raise(signal_to_raise);
  dos::getch();
  return 0;
}
int signal_after_the_fanfare() {
  BeepWait();
  dos::fclose(dos::fopen("C:\\GAME.DAT", "wb"));
  BeepFinish();
  std::raise(signal_to_raise);
  dos::getch();
  return 0;
}
// A second installation's first prompt, after the first one wrote its files.
int signal_at_the_first_prompt() {
  BeepWait();
  dos::fclose(dos::fopen("C:\\GAME.DAT", "wb"));
  BeepFinish();
  BeepWait();
  std::raise(signal_to_raise);
  dos::getch();
  return 0;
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
      // A closed terminal or a dropped ssh session.
      {SIGHUP, 129, sound_then_signal_then_delay, 22050 * 4},
      {SIGHUP, 129, signal_then_getch, 0},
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

// A signal during an installation says that it did not finish and where its partial files
// are; the status stays the signal's.
TEST_F(StopSignals, DuringAnInstallationOneLineSaysWhereThePartialFilesAre) {
  dir_.mkdir("hd");
  struct Case {
    int (*program)();
    std::string line;
  } cases[] = {
      {signal_during_a_copy,
       "quorvex-setup: the installation did not finish: what was copied so "
       "far is in " +
           dir_.file("hd/QEL") + " (C:\\QEL)\n"},
      {signal_at_the_first_prompt,
       "quorvex-setup: the installation did not finish; nothing was copied yet\n"},
      {signal_after_the_fanfare, ""},
  };
  for (const auto& c : cases) {
    pc::reset_machine();
    signal_to_raise = SIGTERM;
    pc::MachineOptions o;
    o.headless = true;
    o.start_dir = qtest::demo_start_dir();
    o.invocation_dir = dir_.str();
    o.hard_disks = {"C=" + dir_.file("hd")};
    o.floppies = {"A=" + dir_.file("hd")};
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::run(o, c.program), 143);
    std::string err = testing::internal::GetCapturedStderr();
    std::string unfinished;
    for (const auto& line : qtest::lines_of(err))
      if (line.find("installation did not finish") != std::string::npos) unfinished += line + "\n";
    EXPECT_EQ(unfinished, c.line) << err;
  }
}

// The signal comes from the timer tick a second into a day's delay with a tone sounding:
// the run ends within a tenth of a second of machine time, not a day of sound later.
pc::Micros raised_at = 0;
void raise_after_a_second() {
  if (raised_at == 0 && pc::clock().now() >= 1'000'000) {
    raised_at = pc::clock().now();
    std::raise(SIGTERM);
  }
}
int tone_through_a_days_delay() {
  dos::setvect(0x1C, raise_after_a_second);
  dos::sound(440);
  dos::delay(86'400'000);
  went_on = true;
  return 0;
}

TEST_F(StopSignals, ASignalDuringALongWaitEndsItWithinATenthOfASecond) {
  raised_at = 0;
  went_on = false;
  pc::MachineOptions o;
  o.headless = true;
  o.start_dir = qtest::demo_start_dir();
  o.invocation_dir = dir_.str();
  o.audio_out = "a.wav";
  EXPECT_EQ(host::run(o, tone_through_a_days_delay), 143);
  EXPECT_FALSE(went_on);
  ASSERT_GT(raised_at, 0);
  const double bytes_per_us = pc::kSampleRate * 4 / 1e6;
  EXPECT_GE(wav_data_bytes(dir_.file("a.wav")),
            static_cast<std::uint32_t>(raised_at * bytes_per_us));
  EXPECT_LE(wav_data_bytes(dir_.file("a.wav")),
            static_cast<std::uint32_t>((raised_at + 100'000) * bytes_per_us));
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
