// SPDX-License-Identifier: GPL-2.0-or-later
// The drive pickers: only a probed 1.44 MB floppy, the two free-space thresholds, scrolling
// over five fixed disks, rows drawn without erasing, and the second measurement on Enter.
#include "install/pickers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/drives.h"
#include "pc/keyboard.h"
#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/key_presses.h"
#include "support/machine_test.h"
#include "support/screen_text.h"
#include "support/step_host.h"
#include "text/chi.h"
#include "texts/install_pickers.h"

namespace {

using namespace qtest;

class Pickers : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Screen text is compared through these glyphs, so a failed load is fatal here and the test
    // body does not run.
    ASSERT_TRUE(load_glyph_files(demo_start_dir()));
    pc::set_host(&host);
  }
  // Can be called again while a picker is running, which replaces the drives under it. The folders
  // are made first because configure_drives refuses a hard disk whose directory is missing.
  void machine(std::vector<std::string> floppies, std::vector<std::string> types,
               std::vector<std::string> disks) {
    pc::MachineOptions o;
    o.floppies = std::move(floppies);
    o.floppy_types = std::move(types);
    for (auto& d : disks) {
      std::string letter = d.substr(0, 1);
      std::filesystem::create_directories(dir / letter);
      // The scratch folder goes in between the letter and the options: "C,free=6M" becomes
      // "C=<scratch>/C,free=6M".
      o.hard_disks.push_back(letter + "=" + (dir / letter).string() + d.substr(1));
    }
    o.start_dir = dir.path().string();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  std::string floppy(const char* name) {
    std::filesystem::create_directories(dir / name);
    return (dir / name).string();
  }
  // The row texts as the pickers build them.
  static std::string floppy_row(char letter) {
    char s[4] = {letter, 0};
    hal2all(s);
    return std::string(s) + FloppyWord;
  }
  // mb goes in as given, so the caller supplies the padding: a one-digit size is passed as " 6".
  static std::string hd_row(char letter, const char* mb) {
    char s[4] = {letter, 0};
    hal2all(s);
    return std::string(s) + HdColon + mb + HdMb;
  }
  static std::string full_width(char letter) {
    char s[4] = {letter, 0};
    hal2all(s);
    return s;
  }
  StepHost host;
  ScratchDir dir{"pickers"};
  // Filled with x so that a picker which returns without choosing can be seen to have left it
  // alone.
  char buffer[4] = {'x', 'x', 'x', 0};
};

// The highlight can move to the B row although there is no drive B, so the refusal has to come on
// Enter. It must leave B lit and the picker usable, so that Up and Enter still choose A.
TEST_F(Pickers, OneFloppyDriveNeverAcceptsTheUnlistedSecondRow) {
  machine({"A=" + floppy("a")}, {}, {});
  bool refused_b = false, message_gone = false, b_still_lit = false;
  host.steps = {
      [&] {
        press({kDownKey, kEnterKey});
      },
      [&] {  // the refusal waits for its key
        refused_b = shows_text(Need144, 252, 270, 11, 14);
        press({'x'});
      },
      [&] {
        // The message is 17 characters of 8 pixels, so columns 252 to 387 must be back to
        // background colour 14.
        message_gone = area_is(252, 270, 252 + 17 * 8 - 1, 284, 14);
        // Colours 12 on 11 mark the lit row; 11 on 14 is used for the other rows and for messages.
        b_still_lit = shows_text(floppy_row('B').c_str(), 280, 250, 12, 11);
        press({kUpKey, kEnterKey});
      },
  };
  // menu_1 returns the row chosen, 0 for A and 1 for B.
  EXPECT_EQ(menu_1(buffer), 0);
  EXPECT_TRUE(refused_b);
  EXPECT_TRUE(message_gone);
  EXPECT_TRUE(b_still_lit);
  EXPECT_EQ(std::string(buffer), full_width('A'));
  EXPECT_TRUE(shows_text(floppy_row('A').c_str(), 280, 230, 12, 11));
}

// Enter is refused on A and then on B, so the picker has nothing to return. The run ends with
// ProgramExit once the three steps are used up.
TEST_F(Pickers, WithoutFloppyDrivesNothingCanBeChosen) {
  machine({}, {}, {"C,free=100M"});
  int refusals = 0;
  bool a_lit = false;
  auto refuse = [&] {
    refusals += shows_text(Need144, 252, 270, 11, 14);
    press({'x', kDownKey, kEnterKey});
  };
  host.steps = {[&] {
                  a_lit = shows_text(floppy_row('A').c_str(), 280, 230, 12, 11);
                  press({kEnterKey});
                },
                refuse, refuse};
  EXPECT_THROW(menu_1(buffer), pc::ProgramExit);
  EXPECT_TRUE(a_lit);
  EXPECT_EQ(refusals, 2);
}

// A is declared as 720K and refused; B has no declared type and is accepted as 1.44 MB. Escape
// before the first Enter changes nothing.
TEST_F(Pickers, OnlyTheOneAndAHalfMegabyteDriveIsChosen) {
  machine({"A=" + floppy("a"), "B=" + floppy("b")}, {"A=720K"}, {});
  bool refused = false;
  host.steps = {
      [&] {
        press({kEscKey, kEnterKey});
      },
      [&] {
        refused = shows_text(Need144, 252, 270, 11, 14);
        // The second Down must stop at B. If the highlight wrapped round, Enter would land on A
        // and be refused again.
        press({'x', kDownKey, kDownKey, kEnterKey});
      },
  };
  EXPECT_EQ(menu_1(buffer), 1);
  EXPECT_TRUE(refused);
  EXPECT_EQ(std::string(buffer), full_width('B'));
  EXPECT_TRUE(shows_text(floppy_row('A').c_str(), 280, 230, 11, 14));
}

// With 6 MB as the largest disk, menu_2 shows its message and returns 0 without touching buffer.
// With a 100 MB disk beside it the list opens, and the 6 MB disk itself can be chosen.
TEST_F(Pickers, ExactlySixMegabytesCanBeChosenButDoNotPassTheCheckAlone) {
  machine({}, {}, {"C,free=6M"});
  bool said = false;
  host.steps = {[&] {
    said = shows_text(AllTooSmall, 260, 248, 11, 14);
    press({kEnterKey});
  }};
  EXPECT_EQ(menu_2(buffer), 0);
  EXPECT_TRUE(said);
  EXPECT_EQ(std::string(buffer), "xxx");

  SetUp();
  machine({}, {}, {"C,free=100M", "D,free=6M"});
  // The first half used up its one step, so the script has to be rewound before the new one can
  // run.
  host.next = 0;
  host.steps = {[&] { press({kDownKey, kEnterKey}); }};
  // Unlike menu_1, menu_2 returns 1 for any chosen row; only buffer tells which disk it was.
  EXPECT_EQ(menu_2(buffer), 1);
  EXPECT_EQ(std::string(buffer), full_width('D'));
  EXPECT_TRUE(shows_text(hd_row('C', "100").c_str(), 280, 220, 11, 14));
  EXPECT_TRUE(shows_text(hd_row('D', " 6").c_str(), 280, 240, 12, 11));
}

TEST_F(Pickers, EnterMeasuresAgainAndRefusesADiskThatFilledUp) {
  machine({}, {}, {"C,free=50M", "D,free=9M"});
  bool refused = false, message_gone = false;
  host.steps = {
      [&] {
        // The list was built at 50 MB; the disk now has 5 MB left.
        machine({}, {}, {"C,free=5M", "D,free=9M"});
        press({kEnterKey});
      },
      [&] {
        refused = shows_text(TooSmall, 254, 278, 11, 14);
        press({' '});
      },
      [&] {
        // Here the message is 16 characters wide, so columns 254 to 381 must be blank.
        message_gone = area_is(254, 278, 254 + 16 * 8 - 1, 292, 14);
        press({kDownKey, kEnterKey});
      },
  };
  EXPECT_EQ(menu_2(buffer), 1);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(message_gone);
  // The row still says 50: the refusal measures the disk again but does not rewrite the list.
  EXPECT_TRUE(shows_text(hd_row('C', "50").c_str(), 280, 220, 11, 14));
  EXPECT_EQ(std::string(buffer), full_width('D'));
}

// Three lines show a window on five disks. Going down, the highlight reaches the bottom line
// before the window scrolls; both ends stop without wrapping.
TEST_F(Pickers, FiveFixedDisksScrollThreeLines) {
  machine({}, {}, {"C,free=10M", "D,free=20M", "E,free=30M", "F,free=40M", "G,free=50M"});
  struct Line {
    char letter;
    const char* mb;
    bool lit;
  };
  auto shows = [&](Line a, Line b, Line c) {
    Line lines[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      const Line& l = lines[i];
      // The lines are 20 pixels apart, at y 220, 240 and 260.
      if (!shows_text(hd_row(l.letter, l.mb).c_str(), 280, 220 + 20 * i, l.lit ? 12 : 11,
                      l.lit ? 11 : 14))
        return false;
    }
    return true;
  };
  bool start = false, after_downs = false, after_up = false, at_top = false, at_bottom = false;
  host.steps = {
      [&] {
        start = shows({'C', "10", true}, {'D', "20", false}, {'E', "30", false});
        press({kDownKey, kDownKey, kDownKey});
        press({kF1Key});  // a key the picker ignores, so the host can look
      },
      [&] {
        after_downs = shows({'D', "20", false}, {'E', "30", false}, {'F', "40", true});
        // Up scrolls the window while disks remain above it: D E F with F lit becomes C D E with E
        // lit, still on the bottom line.
        press({kUpKey, kF1Key});
      },
      [&] {
        after_up = shows({'C', "10", false}, {'D', "20", false}, {'E', "30", true});
        press({kUpKey, kUpKey, kUpKey, kF1Key});
      },
      [&] {
        at_top = shows({'C', "10", true}, {'D', "20", false}, {'E', "30", false});
        // Four Downs reach G from C; the other two must do nothing.
        press({kDownKey, kDownKey, kDownKey, kDownKey, kDownKey, kDownKey, kF1Key});
      },
      [&] {
        at_bottom = shows({'E', "30", false}, {'F', "40", false}, {'G', "50", true});
        press({kEnterKey});
      },
  };
  EXPECT_EQ(menu_2(buffer), 1);
  EXPECT_TRUE(start);
  EXPECT_TRUE(after_downs);
  EXPECT_TRUE(after_up);
  EXPECT_TRUE(at_top);
  EXPECT_TRUE(at_bottom);
  EXPECT_EQ(std::string(buffer), full_width('G'));
}

TEST_F(Pickers, ShorterRowsLeaveTheTailOfLongerOnes) {
  // Row 0 has three digits, row 3 two: scrolling puts row 1 (two digits) over row 0's line.
  machine({}, {}, {"C,free=100M", "D,free=20M", "E,free=30M", "F,free=40M"});
  host.steps = {[&] { press({kDownKey, kDownKey, kDownKey, kEnterKey}); }};
  EXPECT_EQ(menu_2(buffer), 1);
  EXPECT_TRUE(shows_text(hd_row('D', "20").c_str(), 280, 220, 11, 14));
  // The last "b" of "100Mb" stays right of the shorter text.
  int tail_x = 280 + 16 + 3 * 8 + 3 * 8 + 8;
  // The 100Mb row has its b at 280 + 16 + 24 + 24 + 8 = 352. A two-digit row is 8 pixels shorter
  // and ends at column 351, so drawing it without erasing leaves that b standing.
  EXPECT_TRUE(shows_text("b", tail_x, 220, 11, 14));
}

// 9000 is a multiple of 4, so 9000G cut to 32 bits would be 0 bytes and the disk would be refused.
TEST_F(Pickers, FreeSpaceBeyondThirtyTwoBitsStaysAboveTheThresholds) {
  machine({}, {}, {"C,free=9000G"});
  host.steps = {[&] { press({kEnterKey}); }};
  EXPECT_EQ(menu_2(buffer), 1);
  EXPECT_EQ(std::string(buffer), full_width('C'));
}

}  // namespace
