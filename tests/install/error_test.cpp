// SPDX-License-Identifier: GPL-2.0-or-later
// The critical disk-error dialogue on a real failure: an empty floppy drive during an open.
// Its pixels, Y with the area restored exactly, N ending with status 3, other keys ignored.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install/error.h"
#include "install/files.h"
#include "pc/drives.h"
#include "pc/keyboard.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

using Screen = std::vector<std::uint8_t>;

Screen screen() {
  Screen s(640 * 480);
  pc::vga().to_indexed(s.data());
  return s;
}

// Runs one step each time the program waits for a key.
class StepHost final : public pc::Host {
 public:
  std::vector<std::function<void()>> steps;
  std::size_t next = 0;
  bool graphics = true;
  void wait_for_key() override {
    if (next >= steps.size()) throw pc::ProgramExit{4, "out of steps"};
    steps[next++]();
  }
  void poll_keys() override {}
  void wait_ms(unsigned) override {}
  void graphics_mode_changed(bool on) override { graphics = on; }
};

class ErrorDialogue : public qtest::MachineTest {
 protected:
  void SetUp() override {
    qtest::MachineTest::SetUp();
    ASSERT_TRUE(qtest::load_glyph_files(qtest::demo_start_dir()));
    disk.write("DISK1.INF", "catalogue");
    pc::MachineOptions o;
    o.floppies = {"A=" + disk.str()};
    o.start_dir = disk.str();
    ASSERT_EQ(pc::configure_drives(o), "");
    pc::set_host(&host);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pc::vga().set_pixel(x, y, (x / 3 + y * 5) & 7);
    error_set();
    pc::eject_floppy('A');
  }
  void press(int key) { pc::keyboard().push_char(static_cast<std::uint8_t>(key)); }
  StepHost host;
  qtest::TempDir disk;
};

TEST_F(ErrorDialogue, DrawsItsPanelAndTexts) {
  const Screen before = screen();
  Screen shown;
  host.steps = {[&] {
    shown = screen();
    pc::insert_floppy('A', 1);
    press('Y');
  }};
  EXPECT_GE(OpenFile("A:\\DISK1.INF", 0), 5);
  auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y * 640 + x)]; };
  // The fill reaches past the panel to x = 470 and y = 250.
  for (int y = 190; y <= 250; ++y)
    for (int x = 442; x <= 470; ++x) ASSERT_EQ(at(x, y), 14) << x << "," << y;
  for (int x = 200; x <= 470; ++x)
    for (int y = 247; y <= 250; ++y) ASSERT_EQ(at(x, y), 14) << x << "," << y;
  EXPECT_EQ(at(200, 185), 12);  // the panel's rims
  EXPECT_EQ(at(441, 200), 13);
  EXPECT_EQ(at(300, 246), 13);
  EXPECT_EQ(at(206, 191), 13);
  // The texts: ink 11 on 14 only, in both lines.
  int title_ink = 0, ask_ink = 0;
  for (int y = 196; y < 211; ++y)
    for (int x = 240; x < 400; ++x) {
      ASSERT_TRUE(at(x, y) == 11 || at(x, y) == 14) << x << "," << y;
      title_ink += at(x, y) == 11;
    }
  for (int y = 216; y < 231; ++y)
    for (int x = 210; x < 430; ++x) ask_ink += at(x, y) == 11;
  EXPECT_GT(title_ink, 100);
  EXPECT_GT(ask_ink, 100);
  // Nothing outside the saved area changes.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (x < 176 || x > 479 || y < 160 || y > 269) {
        ASSERT_EQ(shown[static_cast<std::size_t>(y * 640 + x)],
                  before[static_cast<std::size_t>(y * 640 + x)])
            << x << "," << y;
      }
}

TEST_F(ErrorDialogue, OtherKeysAreIgnoredAndYRetriesUntilTheDiskIsIn) {
  const Screen before = screen();
  Screen first;
  int dialogues = 0;
  host.steps = {
      [&] {
        first = screen();
        ++dialogues;
        for (int k : {int{'x'}, 13, 27, int{'o'}, 0, 72}) press(k);
      },
      [&] {
        EXPECT_EQ(screen(), first);  // the ignored keys changed nothing
        press('y');                  // the drive is still empty: the dialogue comes back
      },
      [&] {
        ++dialogues;
        EXPECT_EQ(screen(), first);
        pc::insert_floppy('A', 1);
        press('Y');
      },
  };
  int h = OpenFile("A:\\DISK1.INF", 0);
  EXPECT_GE(h, 5);
  EXPECT_EQ(host.next, 3u);
  EXPECT_EQ(screen(), before);  // restored exactly
  char b[kTransferBytes];
  EXPECT_EQ(ReadFile(b, h), 9);
}

TEST_F(ErrorDialogue, NEndsTheProgramWithStatus3OutOfGraphics) {
  host.steps = {[&] { press('N'); }};
  try {
    OpenFile("A:\\DISK1.INF", 0);
    FAIL() << "the program went on";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
  }
  EXPECT_FALSE(host.graphics);
}

}  // namespace
