// SPDX-License-Identifier: GPL-2.0-or-later
// The window shows exactly the pixels of the emulated screen (read back at scale 1), and its
// waiting keeps machine time going in real time. Skipped where there is no display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/screenshot.h"
#include "host/window/window_host.h"
#include "host/window/window_title.h"
#include "install/io.h"
#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/keyboard.h"
#include "pc/stdio.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"
#include "text/chi.h"

namespace {

using host::WindowHost;

class Window : public qtest::MachineTest {
 protected:
  void SetUp() override {
    if (!host::display_available()) GTEST_SKIP() << "no display";
    qtest::MachineTest::SetUp();
    // The software renderer: the same on every machine, and no GL driver in the process.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    host::WindowSettings s;
    s.scale = 1;
    s.audio = false;
    s.screenshot_dir = shots_.str();
    s.captions = captions();
    if (!script().empty()) {
      auto parsed = host::parse_run_script(script(), "w.txt");
      s.script = std::make_unique<host::ScriptPlayer>(std::move(parsed.script), shots_.str(),
                                                      pc::clock().now());
    }
    std::string err;
    host_ = WindowHost::open(std::move(s), err);
    if (!host_) GTEST_SKIP() << "the window cannot open here: " << err;
    pc::set_host(host_.get());
  }
  void TearDown() override {
    pc::set_host(nullptr);
    host_.reset();
  }
  virtual std::string script() const { return {}; }
  virtual bool captions() const { return false; }
  static void push_key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void push_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
  }

  // The window's pixels, read back into shown, are the screen's.
  void expect_the_screen(std::vector<std::uint32_t>& shown) {
    int w = 0, h = 0;
    // A fatal failure here returns from this helper alone; a caller that goes on to use shown
    // needs ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(host_->read_back(shown, w, h)) << SDL_GetError();
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    std::vector<std::uint32_t> expect(640 * 480);
    pc::vga().to_argb(expect.data());
    int wrong = 0;
    for (std::size_t i = 0; i < expect.size(); ++i)
      if ((shown[i] & 0xFFFFFF) != (expect[i] & 0xFFFFFF)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }

  // The window made width x height and its pixels read back into shown; an empty answer, or
  // why the window could not take that size (the test is then skipped).
  std::string shown_at(int width, int height, std::vector<std::uint32_t>& shown) {
    SDL_Window* w = nullptr;
    for (Uint32 id = 1; id < 16 && !w; ++id) w = SDL_GetWindowFromID(id);
    if (!w) return "no window to resize";
    SDL_SetWindowSize(w, width, height);
    SDL_PumpEvents();
    int got_w = 0, got_h = 0;
    if (!host_->read_back(shown, got_w, got_h)) return "nothing read back";
    if (got_w != width || got_h != height)
      return "the window stayed " + std::to_string(got_w) + "x" + std::to_string(got_h);
    return {};
  }

  qtest::TempDir shots_;
  std::unique_ptr<WindowHost> host_;
};

class WindowWithScript : public Window {
 protected:
  std::string script() const override { return "wait 60\nkey a\nsnap w.png\n"; }
};

TEST_F(WindowWithScript, PlaysInRealTime) {
  EXPECT_EQ(dos::getch(), 'a');
  // Machine time follows real time from the window's opening: the wait has really passed.
  EXPECT_GE(pc::clock().now_ms(), 60.0);
  bgi::setfillstyle(bgi::SOLID_FILL, 7);
  bgi::bar(0, 0, 9, 9);
  dos::delay(20);  // the snap happens while the program waits
  auto img = host::read_indexed_png(shots_.file("w.png"));
  ASSERT_EQ(img.error, "");
  EXPECT_EQ(img.at(5, 5), 7);
}

TEST_F(Window, ShowsTheSamePixelsAsTheScreen) {
  for (int c = 0; c < 16; ++c) {
    bgi::setfillstyle(bgi::SOLID_FILL, c);
    // Sixteen columns of 40 pixels fill the width, with tops stepping down 30 rows, so column 2
    // covers x 80 to 119 from y 60.
    bgi::bar(c * 40, c * 30, c * 40 + 39, 479);
  }
  bgi::setcolor(14);
  bgi::line(0, 0, 639, 479);
  bgi::setpalette(2, 60);
  pc::vga().set_dac_entry(60, {10, 40, 63});

  std::vector<std::uint32_t> shown;
  ASSERT_NO_FATAL_FAILURE(expect_the_screen(shown));
  pc::Rgb c2 = pc::vga().shown_colour(2);
  // (85, 400) lies in column 2 and far below the diagonal, which passes x 85 near y 64, so it must
  // show the colour set through DAC entry 60.
  EXPECT_EQ(shown[400 * 640 + 85] & 0xFFFFFF,
            (std::uint32_t{c2.r} << 16) | (std::uint32_t{c2.g} << 8) | c2.b);
}

// A window of any size shows the picture in its largest 4:3 rectangle, not only at whole
// factors: 1280 x 720 holds it 960 x 720, between black bars.
TEST_F(Window, AnyWindowSizeShowsThePictureAtTheLargest4To3Size) {
  bgi::setfillstyle(bgi::SOLID_FILL, 14);
  bgi::bar(0, 0, 639, 479);
  std::vector<std::uint32_t> shown;
  if (std::string why = shown_at(1280, 720, shown); !why.empty()) GTEST_SKIP() << why;
  std::vector<std::uint32_t> screen(640 * 480);
  pc::vga().to_argb(screen.data());
  std::uint32_t face = screen[0];  // colour 14 everywhere
  auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * 1280 + x] & 0xFFFFFF; };
  for (int y : {0, 360, 719}) {
    EXPECT_EQ(at(159, y), 0u) << y;
    EXPECT_EQ(at(160, y), face & 0xFFFFFF) << y;
    EXPECT_EQ(at(640, y), face & 0xFFFFFF) << y;
    EXPECT_EQ(at(1119, y), face & 0xFFFFFF) << y;
    EXPECT_EQ(at(1120, y), 0u) << y;
  }
}

// At twice the size, with no hint over it, every screen pixel is a 2 x 2 block of exactly its
// colour: nothing smooths a picture drawn at a whole factor, even where each column differs.
TEST_F(Window, AtAWholeFactorEachPixelIsABlockOfItsOwnColour) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pc::vga().set_pixel(x, y, (x + y / 3) % 16);
  std::vector<std::uint32_t> shown;
  if (std::string why = shown_at(1280, 960, shown); !why.empty()) GTEST_SKIP() << why;
  std::vector<std::uint32_t> screen(640 * 480);
  pc::vga().to_argb(screen.data());
  int wrong = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 1280; ++x)
      wrong += (shown[static_cast<std::size_t>(y) * 1280 + x] & 0xFFFFFF) !=
               (screen[static_cast<std::size_t>(y / 2) * 640 + x / 2] & 0xFFFFFF);
  EXPECT_EQ(wrong, 0);
}

TEST_F(Window, SendsOnlyTheRowsThatChangedAndPresentsOnlyAChange) {
  bgi::setfillstyle(bgi::SOLID_FILL, 9);
  bgi::bar(0, 0, 639, 479);
  // Polling presents the first picture, so the counts taken next are a baseline without pending
  // changes.
  host_->poll_keys();
  auto before = host_->presented();
  bgi::bar(0, 0, 639, 479);  // drawn again, the same
  host_->poll_keys();
  EXPECT_EQ(host_->presented().frames, before.frames);
  EXPECT_EQ(host_->presented().rows, before.rows);

  // Two bands: the rows between them stay where they are.
  bgi::setfillstyle(bgi::SOLID_FILL, 4);
  bgi::bar(100, 200, 300, 209);
  bgi::bar(0, 470, 9, 479);
  host_->poll_keys();
  EXPECT_EQ(host_->presented().frames, before.frames + 1);
  // Rows 200 to 209 and 470 to 479 make 20. Sending one span from the first change to the last
  // would make 280.
  EXPECT_EQ(host_->presented().rows, before.rows + 20);
  std::vector<std::uint32_t> shown;
  expect_the_screen(shown);
}

TEST_F(Window, DelayPassesInRealTimeWithTicks) {
  Uint64 start = SDL_GetTicks64();
  dos::delay(120);
  Uint64 took = SDL_GetTicks64() - start;
  // Real time gets 10 ms of slack, machine time none. At about 54.9 ms a tick, 120 ms holds two
  // whole ticks.
  EXPECT_GE(took, 110u);
  EXPECT_GE(pc::clock().now_ms(), 120.0);
  EXPECT_GE(pc::clock().ticks(), 2u);
  EXPECT_EQ(dos::kbhit(), 0);
}

TEST_F(Window, KeysArriveAsDosCodesInOrder) {
  push_key(SDLK_UP);
  push_text("y");
  push_key(SDLK_RETURN);
  push_key(SDLK_F3);
  // Up and F3 take two reads, a 0 and then the code; text and key events keep their queue order.
  int expect[] = {0, 72, 'y', 13, 0, 61};
  for (int code : expect) EXPECT_EQ(dos::getch(), code);
}

TEST_F(Window, F12WritesAScreenshotBesideTheProgram) {
  bgi::setfillstyle(bgi::SOLID_FILL, 12);
  bgi::bar(0, 0, 99, 99);
  push_key(SDLK_F12);  // taken by the window, not given to the program
  push_text("q");
  // getch returns at q, which was queued after F12, so the screenshot has been handled by then.
  EXPECT_EQ(dos::getch(), 'q');
  auto img = host::read_indexed_png(shots_.file("quorvex-0001.png"));
  ASSERT_EQ(img.error, "");
  EXPECT_EQ(img.at(50, 50), 12);
  EXPECT_EQ(img.at(100, 50), 0);
}

class WindowWithCaptions : public Window {
 protected:
  bool captions() const override { return true; }
};

// The strip lies under the picture: the window is taller by its height, the picture's pixels
// are the screen's with the strip on or off, screenshots are the same, and F2 (which the
// program never gets) turns it off.
TEST_F(WindowWithCaptions, TheStripLiesUnderThePictureAndF2TurnsItOff) {
  ASSERT_TRUE(qtest::load_glyph_files(qtest::demo_start_dir()));
  bgi::setfillstyle(bgi::SOLID_FILL, 14);
  bgi::bar(0, 0, 639, 479);
  Chi("\xB5\xB2\xA7\xF4", 300, 300, 11, 14);  // 結束
  std::vector<std::uint32_t> on;
  int w = 0, h = 0;
  ASSERT_TRUE(host_->read_back(on, w, h)) << SDL_GetError();
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480 + 138);
  EXPECT_EQ(host_->captions(), (std::vector<std::string>{"Quit"}));
  std::vector<std::uint32_t> screen(640 * 480);
  pc::vga().to_argb(screen.data());
  int wrong = 0, ink = 0;
  for (std::size_t i = 0; i < screen.size(); ++i) wrong += (on[i] ^ screen[i]) & 0xFFFFFF ? 1 : 0;
  for (std::size_t i = screen.size(); i < on.size(); ++i) ink += (on[i] & 0xFFFFFF) == 0xFFFF55;
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(ink, 50) << "the caption's dots";

  push_key(SDLK_F12);
  push_key(SDLK_F2);
  push_key(SDLK_F12);
  push_text("q");
  EXPECT_EQ(dos::getch(), 'q');
  EXPECT_TRUE(host_->captions().empty());
  std::vector<std::uint32_t> off;
  ASSERT_TRUE(host_->read_back(off, w, h));
  if (h != 480) GTEST_SKIP() << "the window stayed " << w << "x" << h;
  ASSERT_NO_FATAL_FAILURE(expect_the_screen(off));
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string first = bytes(shots_.file("quorvex-0001.png"));
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, bytes(shots_.file("quorvex-0002.png")));
}

TEST_F(Window, F12ThatCannotWriteSaysWhyInTheTitleAndOnStandardErrorAndGoesOn) {
  std::filesystem::remove_all(shots_.path());  // the folder it writes to has gone
  testing::internal::CaptureStderr();
  push_key(SDLK_F12);
  push_text("q");
  EXPECT_EQ(dos::getch(), 'q');
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("does not exist"), std::string::npos) << err;
  // Without keyboard focus, as under some window managers, window id 1 is taken instead.
  SDL_Window* window = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(std::string(SDL_GetWindowTitle(window)).find("does not exist"), std::string::npos)
      << SDL_GetWindowTitle(window);
  std::filesystem::create_directories(shots_.path());  // for the clean-up
}

TEST_F(Window, ClosingTheWindowEndsTheProgram) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // Caught by hand so that the exit status can be checked too; FAIL covers the case where getch
  // returns.
  try {
    dos::getch();
    FAIL() << "getch returned after the window was closed";
  } catch (const pc::ProgramExit& x) {
    EXPECT_EQ(x.status, 0);
  }
}

// Closed during an installation: one line says it did not finish and where its files are.
TEST_F(Window, ClosingTheWindowDuringAnInstallationSaysWhereThePartialFilesAre) {
  qtest::TempDir hd;
  pc::MachineOptions o;
  o.hard_disks = {"C=" + hd.str()};
  ASSERT_EQ(pc::configure_drives(o), "");
  BeepWait();
  // An empty file on C: is enough to stand for a partly copied installation.
  dos::fclose(dos::fopen("C:\\GAME.DAT", "wb"));
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  testing::internal::CaptureStderr();
  EXPECT_THROW(dos::getch(), pc::ProgramExit);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quorvex-setup: the installation did not finish: what was copied so far is in " +
                hd.str() + " (C:\\)\n");
}

// Window pixels that differ from the emulated screen's, counted in the rows from y on.
int pixels_unlike_the_screen(WindowHost& host, int from_y) {
  std::vector<std::uint32_t> shown;
  int w = 0, h = 0;
  // -1 keeps a failed or wrongly sized read apart from a count, so it passes neither the
  // equal-to-0 nor the greater-than-1000 checks.
  if (!host.read_back(shown, w, h) || w != 640 || h != 480) return -1;
  std::vector<std::uint32_t> expect(640 * 480);
  pc::vga().to_argb(expect.data());
  int differ = 0;
  for (std::size_t i = static_cast<std::size_t>(from_y) * 640; i < expect.size(); ++i)
    differ += (shown[i] & 0xFFFFFF) != (expect[i] & 0xFFFFFF);
  return differ;
}

// Floppy drive A: with two folder disks; only the second holds DISK2.INF.
class WindowWithFloppies : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    // GTEST_SKIP returns from Window::SetUp alone, so without this check the rest would run with
    // no host.
    if (IsSkipped()) return;
    disks_.write("one/DISK1.INF", "1");
    disks_.write("two/DISK2.INF", "2");
    pc::MachineOptions o;
    // The folders after A= form the drive's list, and the first one starts in the drive.
    o.floppies = {"A=" + disks_.file("one") + "," + disks_.file("two")};
    ASSERT_EQ(pc::configure_drives(o), "");
    bgi::setfillstyle(bgi::SOLID_FILL, 14);
    bgi::bar(0, 0, 639, 479);
  }
  qtest::TempDir disks_;
};

TEST_F(WindowWithFloppies, AWrongDiskShowsTheHintOverThePictureButNotInTheScreenshot) {
  EXPECT_EQ(pixels_unlike_the_screen(*host_, 0), 0) << "no hint before the program looks";
  EXPECT_EQ(dos::fopen("A:\\DISK2.INF", "rb"), nullptr);  // disk 1 is in
  EXPECT_GT(pixels_unlike_the_screen(*host_, 380), 1000) << "the hint along the bottom";
  // The second count starts at row 380; equal counts mean rows 0 to 379 hold no differing pixel.
  EXPECT_EQ(pixels_unlike_the_screen(*host_, 0), pixels_unlike_the_screen(*host_, 380))
      << "and nothing above it";
  push_key(SDLK_F12);
  push_text("q");
  EXPECT_EQ(dos::getch(), 'q');
  auto img = host::read_indexed_png(shots_.file("quorvex-0001.png"));
  ASSERT_EQ(img.error, "");
  int not_face = 0;
  for (int y = 380; y < 480; ++y)
    for (int x = 0; x < 640; ++x) not_face += img.at(x, y) != 14;
  EXPECT_EQ(not_face, 0) << "the screenshot is the emulated screen alone";

  ASSERT_TRUE(pc::next_floppy('A'));
  dos::FILE* f = dos::fopen("A:\\DISK2.INF", "rb");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  EXPECT_EQ(pixels_unlike_the_screen(*host_, 0), 0) << "the right disk ends the hint";
}

// A hard-error handler has a fixed signature, so the host reaches it through this variable, set
// before the handler is installed.
WindowHost* dialogue_host = nullptr;
// Stays -1 if the error handler is not called, which fails the final check.
int hint_in_dialogue = -1;

// Runs inside fopen while the disk error is pending, the moment when the hint must be visible.
// Returning _HARDERR_FAIL makes the open give up, hence the null result.
int look_at_the_window(int, int, int, int) {
  hint_in_dialogue = pixels_unlike_the_screen(*dialogue_host, 380);
  return dos::_HARDERR_FAIL;
}

TEST_F(WindowWithFloppies, AnEmptyDriveShowsTheHintDuringTheDiskErrorDialogue) {
  dialogue_host = host_.get();
  dos::_harderr(look_at_the_window);
  ASSERT_TRUE(pc::eject_floppy('A'));
  EXPECT_EQ(dos::fopen("A:\\DISK1.INF", "rb"), nullptr);
  EXPECT_GT(hint_in_dialogue, 1000);
}

TEST_F(WindowWithFloppies, ADroppedImageOrFolderGoesIntoAAtTheEndOfItsList) {
  disks_.write("three/DISK3.INF", "3");
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup(disks_.file("three").c_str());
  SDL_PushEvent(&e);
  e.drop.file = SDL_strdup(disks_.file("not-there.img").c_str());
  SDL_PushEvent(&e);
  dos::kbhit();  // the window takes its events
  EXPECT_EQ(pc::floppy_status(), "A: three (disk 3 of 3)") << "the missing image changed nothing";
  dos::FILE* f = dos::fopen("A:\\DISK3.INF", "rb");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  EXPECT_EQ(dos::fopen("A:\\NEW.TXT", "wb"), nullptr) << "a dropped folder is write-protected";
  EXPECT_FALSE(disks_.exists("three/NEW.TXT"));

  // As --floppy takes them: a set folder is its disks, a first disk brings the rest of its
  // stack; the first of them goes in.
  for (const char* name : {"set/DISK_1/DISK0.INF", "set/DISK_2/DISK1.INF", "set/DISK_3/DISK2.INF",
                           "stack/part1/DISK0.INF", "stack/part2/DISK1.INF"})
    disks_.write(name, "");
  for (const char* dropped : {"set", "stack/part1"}) {
    e.drop.file = SDL_strdup(disks_.file(dropped).c_str());
    SDL_PushEvent(&e);
    dos::kbhit();
    if (std::string(dropped) == "set") {
      EXPECT_EQ(pc::floppy_status(), "A: DISK_1 (disk 4 of 6)");
    }
  }
  EXPECT_EQ(pc::floppy_status(), "A: part1 (disk 7 of 8)");
  ASSERT_TRUE(pc::next_floppy('A'));
  EXPECT_EQ(pc::floppy_status(), "A: part2 (disk 8 of 8)");
}

// F11 swaps disks as Ctrl+F4 does, and Shift+F11 ejects as Ctrl+F3 does, for desktops that
// keep the Ctrl keys; the program sees none of them.
TEST_F(WindowWithFloppies, F11AndShiftF11SwapAndEjectLikeTheCtrlKeys) {
  push_key(SDLK_F11);
  dos::kbhit();
  EXPECT_EQ(pc::floppy_status(), "A: two (disk 2 of 2)");
  push_key(SDLK_F11, KMOD_LSHIFT);
  dos::kbhit();
  EXPECT_EQ(pc::floppy_status(), "A: empty");
  push_key(SDLK_F4, KMOD_LCTRL);
  dos::kbhit();
  EXPECT_EQ(pc::floppy_status(), "A: one (disk 1 of 2)");
  EXPECT_NE(host_->title().find("F11 next disk"), std::string::npos) << host_->title();
  EXPECT_LE(host_->title().size(), host::kTitleChars) << "a 640-pixel-wide title bar shows it all";
  EXPECT_EQ(dos::kbhit(), 0) << "no key reached the program";
}

TEST(WindowTitle, SaysWhenThereIsNoAudioDevice) {
  if (!host::display_available()) GTEST_SKIP() << "no display";
  pc::set_host(nullptr);
  pc::reset_machine();
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  host::WindowSettings s;
  s.scale = 1;
  std::string err;
  auto host = WindowHost::open(std::move(s), err);
  ::unsetenv("SDL_AUDIODRIVER");
  if (!host) GTEST_SKIP() << "the window cannot open here: " << err;
  EXPECT_NE(host->title().find("no audio device"), std::string::npos) << host->title();
  // The audio object outlives this test, so the flag must not carry over into later ones.
  pc::audio().set_output_unavailable(false);
}

}  // namespace
