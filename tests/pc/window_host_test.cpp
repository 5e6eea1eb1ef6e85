// The window shows exactly the pixels of the emulated screen (read back at scale 1), and its
// waiting keeps machine time going in real time. Skipped where there is no display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "pc/clock.h"
#include "pc/front/window_host.h"
#include "pc/keyboard.h"
#include "support/machine_test.h"

namespace {

using pc::front::WindowHost;

// Opens a real window as the machine's host and compares it with the emulated screen, then checks
// that a delay takes real time. At scale 1 one window pixel is one screen pixel, so both images
// share the same indices. A test is skipped when no display or window can be had.
class Window : public qtest::MachineTest {
 protected:
  void SetUp() override {
    if (!pc::front::display_available()) GTEST_SKIP() << "no display";
    qtest::MachineTest::SetUp();
    pc::front::WindowSettings s;
    s.scale = 1;
    s.audio = false;
    std::string err;
    host_ = WindowHost::open(std::move(s), err);
    if (!host_) GTEST_SKIP() << "the window cannot open here: " << err;
    pc::set_host(host_.get());
  }
  // Runs after a skip too, when host_ is empty. The host is unregistered before it is destroyed,
  // since the machine holds only a bare pointer to it.
  void TearDown() override {
    pc::set_host(nullptr);
    host_.reset();
  }
  std::unique_ptr<WindowHost> host_;
};

TEST_F(Window, ShowsTheSamePixelsAsTheScreen) {
  for (int c = 0; c < 16; ++c) {
    bgi::setfillstyle(bgi::SOLID_FILL, c);
    bgi::bar(c * 40, c * 30, c * 40 + 39, 479);
  }
  bgi::setcolor(14);
  bgi::line(0, 0, 639, 479);
  bgi::setpalette(2, 60);
  pc::vga().set_dac_entry(60, {10, 40, 63});

  std::vector<std::uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(host_->read_back(shown, w, h)) << SDL_GetError();
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  std::vector<std::uint32_t> expect(640 * 480);
  pc::vga().to_argb(expect.data());
  int wrong = 0;
  for (std::size_t i = 0; i < expect.size(); ++i)
    if ((shown[i] & 0xFFFFFF) != (expect[i] & 0xFFFFFF)) ++wrong;
  EXPECT_EQ(wrong, 0);
  pc::Rgb c2 = pc::vga().shown_colour(2);
  // Pixel (85, 400) lies in bar 2, columns 80 to 119, away from the diagonal line.
  EXPECT_EQ(shown[400 * 640 + 85] & 0xFFFFFF,
            (std::uint32_t{c2.r} << 16) | (std::uint32_t{c2.g} << 8) | c2.b);
}

TEST_F(Window, DelayPassesInRealTimeWithTicks) {
  Uint64 start = SDL_GetTicks64();
  dos::delay(120);
  Uint64 took = SDL_GetTicks64() - start;
  EXPECT_GE(took, 110u);
  EXPECT_GE(pc::clock().now_ms(), 120.0);
  // Two ticks take 109.85 ms, so both fall within the 120.
  EXPECT_GE(pc::clock().ticks(), 2u);
  EXPECT_EQ(dos::kbhit(), 0);
}

}  // namespace
