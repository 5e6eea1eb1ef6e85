// SPDX-License-Identifier: GPL-2.0-or-later
// The headless front end plays the run script in machine time: waits hold commands, keys
// enter an empty buffer, extended keys enter whole, and an exhausted script ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/headless/headless_host.h"
#include "host/screenshot.h"
#include "pc/clock.h"
#include "pc/drives.h"
#include "pc/keyboard.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

using host::HeadlessHost;
using host::ScriptPlayer;

// Scripted key input is tested here as a program meets it: play() parses a script, gives it to a
// player that starts at the machine clock's current time, and installs the resulting host. The
// tests then call the dos:: functions and compare the key codes returned, the machine time that
// passed and the status with which the run ends. Clock, keyboard buffer, timer handler and current
// host belong to the shared machine, so TearDown detaches the host and the handler.
class Headless : public qtest::MachineTest {
 protected:
  void play(const std::string& text) {
    auto parsed = host::parse_run_script(text, "s.txt");
    ASSERT_EQ(parsed.error, "");
    host_ = std::make_unique<HeadlessHost>(std::make_unique<ScriptPlayer>(
        std::move(parsed.script), dir_.path().string(), pc::clock().now()));
    pc::set_host(host_.get());
  }
  void TearDown() override {
    // The machine is given a plain pointer, and host_ is destroyed with the fixture after this, so
    // the pointer is taken back first.
    pc::set_host(nullptr);
    dos::setvect(0x1C, nullptr);
  }
  static double now_ms() { return pc::clock().now_ms(); }

  qtest::TempDir dir_;
  std::unique_ptr<HeadlessHost> host_;
};

// Gives the status of the ProgramExit that f throws, or -1 when f returns normally, so a call that
// comes back cannot pass for an ended run. The plain function pointer accepts lambdas only if they
// capture nothing.
int exit_status_of(void (*f)()) {
  try {
    f();
  } catch (const pc::ProgramExit& e) {
    return e.status;
  }
  return -1;
}

TEST_F(Headless, WaitBeforeAKeyDelaysItInMachineTime) {
  play("wait 500\nkey a\n");
  EXPECT_EQ(dos::getch(), 'a');
  EXPECT_DOUBLE_EQ(now_ms(), 500.0);
  EXPECT_EQ(pc::clock().ticks(), 9u);  // 9 ticks of 54.925 ms lie within 500 ms
}

TEST_F(Headless, KbhitSeesAKeyOnlyOnceItsTimeHasCome) {
  play("wait 300\nkey b\n");
  EXPECT_EQ(dos::kbhit(), 0);
  EXPECT_DOUBLE_EQ(now_ms(), 0.0);  // polling does not make the user's time pass
  dos::delay(200);
  EXPECT_EQ(dos::kbhit(), 0);
  dos::delay(200);
  EXPECT_EQ(dos::kbhit(), 1);
  EXPECT_DOUBLE_EQ(now_ms(), 400.0);
  EXPECT_EQ(dos::getch(), 'b');
}

TEST_F(Headless, ExtendedKeyEntersBothCodesAndKeysComeOneAtATime) {
  play("key Up\nkey Down x2\ntype hi\n");
  EXPECT_EQ(dos::getch(), 0);
  EXPECT_EQ(pc::keyboard().size(), 1u);  // only the scan code: the next key waits its turn
  EXPECT_EQ(dos::kbhit(), 1);
  EXPECT_EQ(dos::getch(), 72);
  int expect[] = {0, 80, 0, 80, 'h', 'i'};
  for (int code : expect) EXPECT_EQ(dos::getch(), code);
  EXPECT_EQ(exit_status_of([] { dos::getch(); }), 4);
}

TEST_F(Headless, WaitCountsFromThePreviousKey) {
  play("key a\nwait 1000\nkey b\n");
  EXPECT_EQ(dos::getch(), 'a');
  dos::delay(300);  // the program's own work does not add to the user's wait
  EXPECT_EQ(dos::getch(), 'b');
  // The wait runs from key a at 0 ms, so after the delay of 300 ms getch has 700 ms left to wait.
  EXPECT_DOUBLE_EQ(now_ms(), 1000.0);
}

TEST_F(Headless, WaitEndingInsideADelayIsServedThere) {
  play("wait 500\nkey q\n");
  static double seen_at_ms;
  seen_at_ms = -1;
  dos::setvect(0x1C, [] {
    if (seen_at_ms < 0 && !pc::keyboard().empty()) seen_at_ms = pc::clock().now_ms();
  });
  dos::delay(1000);
  EXPECT_DOUBLE_EQ(now_ms(), 1000.0);
  // Tick 9 falls at about 494.3 ms, before the key, and tick 10 at 10 * 54.925 = 549.25 ms.
  EXPECT_NEAR(seen_at_ms, 549.25, 0.01);  // the first tick after the key entered at 500 ms
}

TEST_F(Headless, PollingLoopBetweenDelaysEndsWithTheScriptKey) {
  play("wait 5000\nkey Esc\n");
  int delays = 0;
  while (!dos::kbhit()) {
    dos::delay(2000);
    ++delays;
  }
  // Polls at 0, 2000 and 4000 ms find nothing; the one at 6000 ms finds the key that came due at
  // 5000 ms.
  EXPECT_EQ(delays, 3);
  EXPECT_EQ(dos::getch(), 27);
  EXPECT_DOUBLE_EQ(now_ms(), 6000.0);
}

TEST_F(Headless, ExhaustedScriptEndsAPollingLoopAfterTheLastWait) {
  play("key a\nwait 2000\n");
  EXPECT_EQ(dos::getch(), 'a');
  EXPECT_EQ(exit_status_of([] {
              while (!dos::kbhit()) dos::delay(100);
            }),
            4);
  EXPECT_DOUBLE_EQ(now_ms(), 2000.0);
}

TEST_F(Headless, BusyPollingLetsTheUsersWaitPass) {
  play("wait 100\nkey a\n");
  // No delay moves the clock here, so kbhit itself has to let time pass when it is called over and
  // over, or the loop would never end.
  while (!dos::kbhit()) {
  }
  EXPECT_EQ(dos::getch(), 'a');
  EXPECT_DOUBLE_EQ(now_ms(), 100.0);
}

TEST_F(Headless, SnapWritesTheScreenRelativeToTheStartingDirectory) {
  bgi::setfillstyle(bgi::SOLID_FILL, 9);
  bgi::bar(10, 20, 30, 40);
  play("snap shot.png\nkey x\n");
  EXPECT_EQ(dos::getch(), 'x');
  auto img = host::read_indexed_png(dir_.file("shot.png"));
  ASSERT_EQ(img.error, "");
  EXPECT_EQ(img.at(10, 20), 9);
  EXPECT_EQ(img.at(31, 20), 0);
}

TEST_F(Headless, CommandThatCannotBeCarriedOutEndsTheRunNamingItsLine) {
  play("key a\neject A:\n");
  EXPECT_EQ(dos::getch(), 'a');
  try {
    dos::getch();
    FAIL() << "the eject should have failed: no floppy drive in this machine";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.message.rfind("s.txt:2: ", 0), 0u) << e.message;
  }
}

TEST_F(Headless, WithoutAScriptWaitingForAKeyEndsTheRun) {
  HeadlessHost bare;
  pc::set_host(&bare);
  dos::delay(250);
  EXPECT_DOUBLE_EQ(now_ms(), 250.0);
  EXPECT_EQ(exit_status_of([] { dos::getch(); }), 4);
  EXPECT_EQ(exit_status_of([] { dos::kbhit(); }), 4);
}

TEST_F(Headless, EjectAndInsertChangeTheFloppyInOrder) {
  qtest::TempDir disks;
  disks.mkdir("one");
  disks.mkdir("two");
  pc::MachineOptions o;
  // Media are numbered from 1 in the order listed: 2 is the folder two, and 3 is past the end.
  o.floppies = {"A=" + disks.file("one") + "," + disks.file("two")};
  ASSERT_EQ(pc::configure_machine(o), "");
  play("eject A:\nkey a\ninsert A: 2\nkey b\ninsert A: 3\nkey c\n");
  // The eject stands before key a in the script, so it has been carried out by the time getch
  // returns that key.
  EXPECT_EQ(dos::getch(), 'a');
  EXPECT_NE(pc::floppy_status().find("A: empty"), std::string::npos) << pc::floppy_status();
  EXPECT_EQ(dos::getch(), 'b');
  EXPECT_NE(pc::floppy_status().find("two"), std::string::npos) << pc::floppy_status();
  try {
    dos::getch();
    FAIL() << "medium 3 is not in the list";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.message, "s.txt:5: drive A: is not a floppy drive or has no medium 3 in its list");
  }
  EXPECT_EQ(host_->script()->next_line(), 6);  // the failed command is not among the unused
}

}  // namespace
