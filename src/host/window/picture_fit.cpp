// SPDX-License-Identifier: GPL-2.0-or-later
// The 4:3 fit of the picture.
#include "host/window/picture_fit.h"

#include <algorithm>

namespace host {

PictureFit fit_picture(int out_width, int out_height) {
  constexpr int kW = 640, kH = 480;
  PictureFit f;
  out_width = std::max(out_width, 1);
  out_height = std::max(out_height, 1);
  // Width over height is 4:3 exactly when the width is a multiple of 4: the larger side
  // that fits decides, the other follows and is rounded down.
  if (out_width * 3 <= out_height * 4) {
    f.width = out_width;
    f.height = out_width * 3 / 4;
  } else {
    f.height = out_height;
    f.width = out_height * 4 / 3;
  }
  f.x = (out_width - f.width) / 2;
  f.y = (out_height - f.height) / 2;
  f.exact = f.width % kW == 0 && f.height % kH == 0 && f.width / kW == f.height / kH;
  f.whole = f.exact ? f.width / kW : std::max(1, (f.width + kW - 1) / kW);
  return f;
}

WindowSize first_window_size(int usable_width, int usable_height) {
  int w = usable_width * 9 / 10, h = usable_height * 9 / 10;
  int whole = std::min(w / 640, h / 480);
  if (whole >= 2) return {640 * whole, 480 * whole};
  int height = std::min(h, w * 3 / 4);
  if (height <= 480) return {};
  return {height * 4 / 3, height};
}

}  // namespace host
