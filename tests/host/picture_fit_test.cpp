// SPDX-License-Identifier: GPL-2.0-or-later
// The picture fills the largest 4:3 rectangle of any window or screen, exact at whole
// factors.
#include <gtest/gtest.h>

#include "host/window/picture_fit.h"

namespace {

TEST(PictureFit, TheLargest4To3RectangleCentredExactOnlyAtWholeFactors) {
  struct Case {
    int out_w, out_h;
    host::PictureFit want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480, 1, true}},
      {1280, 960, {0, 0, 1280, 960, 2, true}},
      {1920, 1080, {240, 0, 1440, 1080, 3, false}},  // 2.25 times: drawn 3 times, smoothed
      {1366, 768, {171, 0, 1024, 768, 2, false}},    // 1.6 times
      {1000, 750, {0, 0, 1000, 750, 2, false}},
      {1920, 1440, {0, 0, 1920, 1440, 3, true}},
      {1280, 1024, {0, 32, 1280, 960, 2, true}},  // taller than 4:3: bars above and below
      {2560, 1080, {560, 0, 1440, 1080, 3, false}},
      {320, 240, {0, 0, 320, 240, 1, false}},  // smaller than the picture
  };
  for (const auto& c : cases) {
    auto f = host::fit_picture(c.out_w, c.out_h);
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
    EXPECT_EQ(f.x, c.want.x);
    EXPECT_EQ(f.y, c.want.y);
    EXPECT_EQ(f.width, c.want.width);
    EXPECT_EQ(f.height, c.want.height);
    EXPECT_EQ(f.whole, c.want.whole);
    EXPECT_EQ(f.exact, c.want.exact);
  }
}

// The first window: a whole factor where one of 2 or more fits in nine tenths of the desktop,
// else the largest 4:3 there, so a 1366 x 768 laptop (about 740 rows usable) or a 1920 x 1080
// desktop does not get the 640 x 480 of a factor of 1.
TEST(PictureFit, TheFirstWindowIsAsLargeAsTheDesktopAllows) {
  struct Case {
    int usable_w, usable_h, width, height;
  } cases[] = {
      {1366, 740, 888, 666},   {1920, 1050, 1260, 945}, {3840, 2100, 1920, 1440},
      {2560, 1400, 1280, 960}, {800, 600, 720, 540},    {700, 500, 640, 480},
  };
  for (const auto& c : cases) {
    host::WindowSize s = host::first_window_size(c.usable_w, c.usable_h);
    EXPECT_EQ(s.width, c.width) << c.usable_w << "x" << c.usable_h;
    EXPECT_EQ(s.height, c.height) << c.usable_w << "x" << c.usable_h;
  }
}

}  // namespace
