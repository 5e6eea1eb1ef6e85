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

}  // namespace host
