// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the demo's two pictures as RGBA PNGs: a night sky over hills for the title, and a
// lit tower under the stars for the installation. Everything is computed here; qpcx then
// reduces them to the program's 16 colours.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Paints two pictures in floating-point colour and saves them as PNGs. Channels run from 0 to 1
// and become bytes only in Canvas::save. The scene functions title and installation paint from
// back to front, sky first, so each later shape covers what lies under it, and the order of their
// calls is part of the picture. Random numbers come from fixed seeds, and main draws both scenes
// before saving either.
struct Colour {
  float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
  t = std::fmin(1.0f, std::fmax(0.0f, t));
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), Colour{0, 0, 0}) {}
  int width() const { return w_; }
  int height() const { return h_; }
  // Does no bounds check, so the caller must keep x and y on the canvas; blend is the checked way
  // in.
  Colour& at(int x, int y) { return px_[static_cast<std::size_t>(y * w_ + x)]; }
  // Pixels off the canvas are dropped, so shapes may hang over its edges.
  void blend(int x, int y, Colour c, float alpha) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    at(x, y) = mix(at(x, y), c, alpha);
  }
  bool save(const std::string& path) const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w_ * h_ * 4));
    for (std::size_t i = 0; i < px_.size(); ++i) {
      rgba[4 * i] = to_byte(px_[i].r);
      rgba[4 * i + 1] = to_byte(px_[i].g);
      rgba[4 * i + 2] = to_byte(px_[i].b);
      rgba[4 * i + 3] = 255;
    }
    png_image image;
    // libpng's simplified API wants the structure zeroed and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w_);
    image.height = static_cast<png_uint_32>(h_);
    image.format = PNG_FORMAT_RGBA;
    // The zero stride means tightly packed rows; libpng returns nonzero on success.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  }

 private:
  static std::uint8_t to_byte(float v) {
    // Clamps before rounding, so a value out of range cannot wrap: 0.5 gives 127.5 and so 128, and
    // 1.2 gives 255.
    return static_cast<std::uint8_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f));
  }
  int w_, h_;
  std::vector<Colour> px_;
};

// A small fixed generator, so that the pictures are the same on every build.
class Random {
 public:
  explicit Random(std::uint32_t seed) : s_(seed) {}
  float next() {
    s_ = s_ * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, which a float holds exactly, and divides by 2^24, so the result is
    // at least 0 and below 1.
    return static_cast<float>(s_ >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t s_;
};

void sky(Canvas& c, Colour top, Colour bottom) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      c.at(x, y) = mix(top, bottom, static_cast<float>(y) / c.height());
}

void disc(Canvas& c, float cx, float cy, float r, Colour col, float glow) {
  // Half the side of the box to scan, with one pixel to spare for the truncated centre.
  int r0 = static_cast<int>(r + glow) + 1;
  for (int y = static_cast<int>(cy) - r0; y <= static_cast<int>(cy) + r0; ++y)
    for (int x = static_cast<int>(cx) - r0; x <= static_cast<int>(cx) + r0; ++x) {
      float d = std::hypot(x - cx, y - cy);
      if (d <= r)
        c.blend(x, y, col, 1.0f);
      else if (glow > 0 && d < r + glow)
        c.blend(x, y, col, 0.45f * (1 - (d - r) / glow));
    }
}

void stars(Canvas& c, Random& rnd, int count, float max_y, Colour col) {
  for (int i = 0; i < count; ++i) {
    // Every star takes three numbers in a fixed order, x, y, size; another draw in between would
    // move all the stars after it.
    float x = rnd.next() * c.width(), y = rnd.next() * max_y;
    float size = rnd.next();
    if (size > 0.93f) {  // a few bright ones with rays
      for (int k = -4; k <= 4; ++k) {
        // The rays fade by 0.2 a pixel, from 1 at the centre to 0.2 at the fourth.
        float a = 1.0f - std::fabs(static_cast<float>(k)) / 5.0f;
        c.blend(static_cast<int>(x) + k, static_cast<int>(y), col, a);
        c.blend(static_cast<int>(x), static_cast<int>(y) + k, col, a);
      }
    } else {
      c.blend(static_cast<int>(x), static_cast<int>(y), col, 0.4f + size * 0.6f);
    }
  }
}

// Rolling hills: a sum of sines as the skyline, filled with a vertical gradient.
void hills(Canvas& c, float base, float amp, float phase, Colour top, Colour bottom) {
  for (int x = 0; x < c.width(); ++x) {
    float fx = static_cast<float>(x);
    // The weights add up to 1, so the skyline stays within base plus or minus amp: 340 to 420 for
    // the title's first hills. A larger h is lower on the screen.
    float h = base + amp * (0.6f * std::sin(fx * 0.011f + phase) +
                            0.3f * std::sin(fx * 0.027f + 2 * phase) +
                            0.1f * std::sin(fx * 0.09f + phase));
    // Truncating h can make y - h slightly negative on the first row; mix clamps that to the top
    // colour.
    for (int y = static_cast<int>(h); y < c.height(); ++y)
      if (y >= 0) c.at(x, y) = mix(top, bottom, (y - h) / (c.height() - h + 1));
  }
}

void rect(Canvas& c, int x1, int y1, int x2, int y2, Colour col) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) c.blend(x, y, col, 1.0f);
}

void title(Canvas& c) {
  Random rnd(20261222);
  const Colour top{0.02f, 0.02f, 0.10f}, bottom{0.30f, 0.14f, 0.36f};
  sky(c, top, bottom);
  stars(c, rnd, 420, 340, {1.0f, 0.95f, 0.85f});
  disc(c, 540, 80, 34, {0.98f, 0.90f, 0.62f}, 26);
  // The box holds a circle of radius 30 around (554,70), up and right of the disc's centre. Inside
  // it 8% of the painted colour stays, and the sky part must use the same gradient as sky().
  for (int y = 38; y <= 102; ++y)  // the sky's own colour bites the crescent out of the disc
    for (int x = 522; x <= 586; ++x)
      if (std::hypot(x - 554.0f, y - 70.0f) <= 30.0f)
        c.at(x, y) = mix(mix(top, bottom, static_cast<float>(y) / c.height()), c.at(x, y), 0.08f);
  hills(c, 380, 40, 0.7f, {0.16f, 0.10f, 0.30f}, {0.08f, 0.05f, 0.16f});
  hills(c, 420, 30, 2.1f, {0.06f, 0.08f, 0.18f}, {0.02f, 0.03f, 0.08f});
}

void installation(Canvas& c) {
  Random rnd(1996);
  sky(c, {0.03f, 0.04f, 0.14f}, {0.20f, 0.16f, 0.40f});
  stars(c, rnd, 90, c.height() * 0.7f, {1.0f, 0.95f, 0.85f});
  hills(c, c.height() * 0.78f, 14, 1.3f, {0.10f, 0.08f, 0.22f}, {0.04f, 0.03f, 0.10f});
  int cx = c.width() / 2;
  rect(c, cx - 18, 70, cx + 18, c.height() - 30, {0.10f, 0.10f, 0.22f});  // tower
  // Four battlements, at k = -18, -8, 2 and 12, each 6 pixels wide with gaps of 4, standing on the
  // tower's top row at 70.
  for (int k = -18; k <= 12; k += 10) rect(c, cx + k, 60, cx + k + 5, 69, {0.10f, 0.10f, 0.22f});
  // With a height of 228 the windows start at rows 90, 124 and 158.
  for (int y = 90; y < c.height() - 50; y += 34)
    rect(c, cx - 4, y, cx + 3, y + 12, {1.0f, 0.84f, 0.30f});
  // Drawn last, since its glow reaches 23 pixels down from row 40 and so falls on the battlements.
  disc(c, cx, 40, 5, {1.0f, 0.86f, 0.30f}, 18);  // the beacon
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_pictures TITLE.png INSTALLATION.png\n";
    return 1;
  }
  Canvas t(640, 480), i(272, 228);
  title(t);
  installation(i);
  if (!t.save(argv[1]) || !i.save(argv[2])) {
    std::cerr << "make_pictures: cannot write the pictures\n";
    return 2;
  }
  return 0;
}
