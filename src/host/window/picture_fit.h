// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 640 x 480 picture goes in a window or screen of any size, and how it is scaled.
#pragma once

namespace host {

struct PictureFit {
  int x = 0, y = 0, width = 640, height = 480;  // the largest 4:3 rectangle, centred
  // The picture is first drawn this many whole times its size with nearest pixels; when that
  // is the rectangle's size the picture is exact, else it is smoothed down to the rectangle
  // (a sharp scaler: edges blur over at most one pixel, whatever the factor).
  int whole = 1;
  bool exact = true;
};

PictureFit fit_picture(int out_width, int out_height);

struct WindowSize {
  int width = 640, height = 480;
};
// The first window on a desktop of this usable size: the largest whole factor of 640 x 480
// within nine tenths of it, exact; where that is only 1 (a 1366 x 768 laptop), the largest 4:3
// size within it, which the sharp scaler draws; never below 640 x 480.
WindowSize first_window_size(int usable_width, int usable_height);

}  // namespace host
