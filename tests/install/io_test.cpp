// SPDX-License-Identifier: GPL-2.0-or-later
// Drive probes over the configured machine, and the two signals in machine time.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install/io.h"
#include "pc/clock.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "support/temp_dir.h"

namespace {

// Checks the drive probes against several drive set-ups, and the two sound signals against a
// simulated clock. Calling configure again replaces the earlier drives, which lets one test walk
// through several machines. For the signals, a test notes the clock and the length of the
// speaker's tone list before the call and then reads only what was added.
class Probes : public ::testing::Test {
 protected:
  void SetUp() override { pc::reset_machine(); }
  void configure(std::vector<std::string> floppies, std::vector<std::string> types,
                 std::vector<std::string> hds) {
    pc::MachineOptions o;
    o.floppies = std::move(floppies);
    o.floppy_types = std::move(types);
    o.hard_disks = std::move(hds);
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  qtest::TempDir start, a, c;
};

TEST_F(Probes, FloppyCountAndTypes) {
  configure({}, {}, {"C=" + c.str()});
  EXPECT_EQ(GetAllDisk(), 0);
  EXPECT_EQ(CheckA(0), 0);
  configure({"A=" + a.str()}, {}, {});
  EXPECT_EQ(GetAllDisk(), 1);
  // A floppy given without a type reports 4, the same code as 1.44M in the table below.
  EXPECT_EQ(CheckA(0), 4);
  EXPECT_EQ(CheckA(1), 0);  // no such drive: the BIOS refuses
  struct Case {
    const char* type;
    int code;
  } cases[] = {{"1.44M", 4}, {"1.2M", 2}, {"720K", 3}, {"360K", 1}};
  for (const auto& k : cases) {
    // B has a type but no folder, and still counts as a drive.
    configure({"A=" + a.str()}, {std::string("B=") + k.type}, {});
    EXPECT_EQ(GetAllDisk(), 2);
    EXPECT_EQ(CheckA(1), k.code) << k.type;
  }
}

TEST_F(Probes, OnlyFixedDisksPassGetHD) {
  configure({"A=" + a.str()}, {}, {"C=" + c.str(), "D=" + c.str()});
  // Drive numbers start at 1 for A; a fixed disk returns its own number, the others 0.
  struct Case {
    int drive, expected;
  } cases[] = {{1, 0}, {2, 0}, {3, 3}, {4, 4}, {5, 0}, {26, 0}};
  for (const auto& k : cases) EXPECT_EQ(GetHD(k.drive), k.expected) << k.drive;
}

TEST_F(Probes, FreeSpaceInWholeMegabytes) {
  // A megabyte is 1048576 bytes: 6291456 is exactly 6, one byte less rounds down to 5, and 100G
  // stops at 2047.
  struct Case {
    const char* free;
    int mb;
  } cases[] = {{"6291456B", 6}, {"6291455B", 5}, {"100G", 2047}, {"1M", 1}};
  for (const auto& k : cases) {
    configure({}, {}, {"C=" + c.str() + ",free=" + k.free});
    EXPECT_EQ(GetHdSize(3), k.mb) << k.free;
  }
}

TEST_F(Probes, LogicNamesAreLetters) {
  EXPECT_EQ(GetLogicName(1), 'A');
  EXPECT_EQ(GetLogicName(3), 'C');
  EXPECT_EQ(GetLogicName(26), 'Z');
}

// The tones from the first'th change on, as (ms after t0, frequency) pairs.
std::vector<std::pair<double, unsigned>> tones_since(std::size_t first, pc::Micros t0) {
  std::vector<std::pair<double, unsigned>> out;
  const auto& all = pc::speaker().tones();
  for (std::size_t i = first; i < all.size(); ++i)
    out.emplace_back(static_cast<double>(all[i].start - t0) / 1000.0, all[i].frequency_hz);
  return out;
}

TEST_F(Probes, SignalsInMachineTime) {
  using Tones = std::vector<std::pair<double, unsigned>>;
  pc::Micros t0 = pc::clock().now();
  std::size_t first = pc::speaker().tones().size();
  BeepFinish();
  // Frequency 0 is silence: three tones of 80 ms end at 240 ms, the 240000 microseconds checked
  // next.
  EXPECT_EQ(tones_since(first, t0), (Tones{{0, 800}, {80, 1000}, {160, 1200}, {240, 0}}));
  EXPECT_EQ(pc::clock().now() - t0, 240000);
  // The first signal moved the clock and lengthened the list, so both marks are taken afresh.
  t0 = pc::clock().now();
  first = pc::speaker().tones().size();
  BeepWait();
  EXPECT_EQ(tones_since(first, t0), (Tones{{0, 800}, {50, 0}, {100, 800}, {150, 0}}));
}

}  // namespace
