// SPDX-License-Identifier: GPL-2.0-or-later
// The path editor: overwrite typing, the cursor line, the 17-character limit, Enter only.
#include "install/edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/glyphs.h"
#include "support/key_presses.h"
#include "support/machine_test.h"
#include "support/step_host.h"

namespace {

using namespace qtest;

// Drives the path editor with queued key presses and judges it by the text left in a fixed buffer
// and by pixels. edit queues the keys and Enter before the editor starts, so it sees only the end
// state; edit_open leaves Enter to a host step, so its check runs on the open editor once the
// queued keys are used up. The cell helpers map screen columns to 8-pixel character cells starting
// at x = 220.
class PathEditor : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(load_glyph_files(demo_start_dir()));
  }
  // Runs the editor on text with the keys and Enter; returns the text it leaves.
  std::string edit(const char* text, std::initializer_list<int> keys) {
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, text);
    press(keys);
    press({kEnterKey});
    // Taken before the editor draws anything, so that a later screen() can show whether the area
    // was restored.
    before = screen();
    EXPECT_EQ(Edit(buffer), 0);
    return buffer;
  }
  // Edits with the keys, runs look while the editor waits for the next key, then Enter.
  void edit_open(const char* text, std::initializer_list<int> keys,
                 const std::function<void()>& look) {
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, text);
    press(keys);
    host.next = 0;
    // The step holds look by reference, so it must run before this function returns; detaching the
    // host below ends its use.
    host.steps = {[&] {
      look();
      press({kEnterKey});
    }};
    pc::set_host(&host);
    EXPECT_EQ(Edit(buffer), 0);
    pc::set_host(nullptr);
  }
  static std::vector<int> screen() {
    std::vector<int> s;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) s.push_back(px(x, y));
    return s;
  }
  // The cursor line stands under cell p exactly: 9 pixels of colour 11 on y = 258.
  static int cursor_cell() {
    int found = -1;
    for (int p = 0; p <= 18; ++p) {
      int x = 220 + 8 * p;
      // Neighbouring lines share an end pixel (cell 4 covers 252 to 260, cell 5 starts at 260), so
      // only inner pixels are tested; a second match gives -2.
      bool line = px(x + 1, 258) == 11 && px(x + 7, 258) == 11;
      if (line) found = found == -1 ? p : -2;
    }
    return found;
  }
  static bool cell_blank(int k) {
    // Row 258 is exempt because the cursor line may lie there.
    for (int y = 244; y < 259; ++y)
      for (int x = 220 + 8 * k; x < 228 + 8 * k; ++x)
        if (px(x, y) != 14 && !(y == 258)) return false;
    return true;
  }
  // Seventeen characters and the terminating zero.
  char buffer[18];
  std::vector<int> before;
  StepHost host;
};

TEST_F(PathEditor, StartsWithTheCursorAfterTheTextAndRestoresTheAreaOnEnter) {
  edit_open("\\QEL", {}, [] {
    EXPECT_EQ(cursor_cell(), 4);
    for (int x = 252; x <= 260; ++x) EXPECT_EQ(px(x, 258), 11) << x;
    EXPECT_NE(px(251, 258), 11);
    EXPECT_NE(px(261, 258), 11);
  });
  EXPECT_EQ(edit("\\QEL", {}), "\\QEL");
  EXPECT_EQ(screen(), before);
}

TEST_F(PathEditor, TypingOverwritesAndKeysAtTheEndsAreIgnored) {
  // In the first case Left twice moves from 4 to 2, X replaces E there and the cursor goes on to
  // 3.
  struct Case {
    const char* start;
    std::vector<int> keys;
    const char* result;
    int cursor;
  } cases[] = {
      {"\\QEL", {kLeftKey, kLeftKey, 'X'}, "\\QXL", 3},
      {"\\QEL", {kHomeKey, kDelKey}, "QEL", 0},
      {"\\QEL", {kHomeKey, kBackspaceKey}, "\\QEL", 0},
      {"\\QEL", {kBackspaceKey, kBackspaceKey}, "\\Q", 2},
      {"\\QEL", {kEscKey, 'X', kEscKey}, "\\QELX", 5},
      {"\\QEL", {kRightKey, kEndKey, kDelKey, kUpKey, kDownKey, kInsKey, kF1Key}, "\\QEL", 4},
      {"\\QEL", {kHomeKey, kRightKey, kEndKey, 'A'}, "\\QELA", 5},
      {"\\QEL", {kHomeKey, kRightKey, kDelKey}, "\\EL", 1},
      {"", {}, "", 0},
      {"",
       {'a', 0xA4, 'b'},
       "a\xA4"
       "b",
       3},
  };
  for (const Case& c : cases) {
    SetUp();
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, c.start);
    for (int k : c.keys) press({k});
    int cursor = -1;
    host.next = 0;
    host.steps = {[&] {
      cursor = cursor_cell();
      press({kEnterKey});
    }};
    pc::set_host(&host);
    Edit(buffer);
    pc::set_host(nullptr);
    EXPECT_EQ(std::string(buffer), c.result) << c.start;
    // The cast keeps 0xA4 from turning negative where char is signed; an empty result or a high
    // second byte skips the cursor check.
    if (c.result[0] != 0 && static_cast<unsigned char>(c.result[1]) < 0x80) {
      EXPECT_EQ(cursor, c.cursor) << c.start << " -> " << c.result;
    }
  }
}

TEST_F(PathEditor, HoldsSeventeenCharactersWhichCanStillBeOverwritten) {
  // All 21 letters are queued before the editor opens; R to U find the buffer full and are
  // dropped.
  press_text("ABCDEFGHIJKLMNOPQRSTU");
  edit_open("", {}, [this] {
    EXPECT_STREQ(buffer, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(cursor_cell(), 17);
  });
  EXPECT_EQ(edit("ABCDEFGHIJKLMNOPQ", {kHomeKey, 'x', 'y'}), "xyCDEFGHIJKLMNOPQ");
  // Left goes from 17 to 16, z replaces Q, and w is refused back at 17.
  EXPECT_EQ(edit("ABCDEFGHIJKLMNOPQ", {kLeftKey, 'z', 'w'}), "ABCDEFGHIJKLMNOPz");
}

TEST_F(PathEditor, BackspaceOnTheLastCharacterLeavesItsCellBlank) {
  edit_open("\\QEL", {kBackspaceKey}, [this] {
    EXPECT_STREQ(buffer, "\\QE");
    EXPECT_TRUE(cell_blank(3));
    EXPECT_FALSE(cell_blank(2));
    EXPECT_EQ(cursor_cell(), 3);
  });
}

}  // namespace
