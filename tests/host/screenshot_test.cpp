// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots are indexed PNGs: reading one back gives the colour numbers drawn and the
// colours the palette showed at that moment.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

#include "host/screenshot.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test here writes into a folder of
// its own.
class Screenshot : public qtest::MachineTest {
 protected:
  qtest::TempDir dir_;
};

TEST_F(Screenshot, ReadBackGivesColourNumbersAndShownPalette) {
  // Sixteen bars of 40 columns fill the 640 exactly: colour 15 covers columns 600 to 639.
  for (int c = 0; c < 16; ++c) {
    bgi::setfillstyle(bgi::SOLID_FILL, c);
    bgi::bar(c * 40, 0, c * 40 + 39, 479);
  }
  // The very last pixel differs from the bar around it, so a lost or shifted final pixel shows.
  pc::vga().set_pixel(639, 479, 5);
  // Colour 3 shows entry 20 after the palette change; entry 20 gets its own colour.
  bgi::setpalette(3, 20);
  // DAC components run from 0 to 63; in the 8-bit palette read back below, 63 becomes 255 and 32
  // becomes 130.
  pc::vga().set_dac_entry(20, {63, 32, 0});
  std::string path = dir_.file("s.png");
  ASSERT_EQ(host::write_screenshot(path, pc::vga()), "");

  auto img = host::read_indexed_png(path);
  ASSERT_EQ(img.error, "");
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 480);
  ASSERT_EQ(img.palette.size(), 16u);
  // Row 479 is left out because its last pixel was changed; column c * 40 + 17 lies well inside
  // each bar.
  for (int y : {0, 240, 478})
    for (int c = 0; c < 16; ++c) EXPECT_EQ(img.at(c * 40 + 17, y), c);
  EXPECT_EQ(img.at(639, 479), 5);
  for (int c = 0; c < 16; ++c) {
    pc::Rgb want = pc::vga().shown_colour(c);
    EXPECT_EQ(img.palette[c].r, want.r) << c;
    EXPECT_EQ(img.palette[c].g, want.g) << c;
    EXPECT_EQ(img.palette[c].b, want.b) << c;
  }
  // Fixed numbers, since the loop above compares with shown_colour and would not notice a wrong
  // scale there.
  EXPECT_EQ(img.palette[3].r, 255);
  EXPECT_EQ(img.palette[3].g, 130);
  EXPECT_EQ(img.palette[3].b, 0);
}

TEST_F(Screenshot, AnyScreenReadsBackPixelForPixel) {
  // Noise leaves the compressor no run to find: every pixel goes through it on its own.
  std::uint32_t seed = 12345;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same noise on every
      // run. The first step yields 3554416254.
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so higher ones are used:
      // 3554416254 >> 16 is 54236, and modulo 16 that is colour 12.
      pc::vga().set_pixel(x, y, static_cast<int>((seed >> 16) % 16));
    }
  std::vector<std::uint8_t> drawn(640 * 480);
  pc::vga().to_indexed(drawn.data());
  std::string path = dir_.file("noise.png");
  ASSERT_EQ(host::write_screenshot(path, pc::vga()), "");
  auto img = host::read_indexed_png(path);
  ASSERT_EQ(img.error, "");
  ASSERT_EQ(img.width * img.height, 640 * 480);
  // Counted rather than asserted per pixel, so a broken writer gives one failure and not up to
  // 307200.
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differing += img.at(x, y) != drawn[y * 640 + x];
  EXPECT_EQ(differing, 0);
}

// The bytes of a file.
std::vector<std::uint8_t> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the callers' size checks catch
  // before they index into it.
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each screen is read back twice: by our reader, which must give the colour numbers drawn, and
// by libpng's own simplified reader as RGB, which must give the colour each number showed.
TEST_F(Screenshot, ScreensAreFourBitPngsThatDecodeToTheirColourNumbers) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*draw)();
  };
  const Case cases[] = {
      {"blank", [] {}},
      {"all 16 colours, single pixels at the edges",
       [] {
         for (int c = 0; c < 16; ++c) {
           bgi::setfillstyle(bgi::SOLID_FILL, c);
           bgi::bar(c * 40, 100, c * 40 + 39, 300);
         }
         // Two pixels share a byte at four bits: columns 0 and 638 fall in the high half, 639 and
         // 1 in the low half, so both halves are tried at the edges.
         pc::vga().set_pixel(0, 0, 15);
         pc::vga().set_pixel(639, 0, 9);
         pc::vga().set_pixel(1, 479, 7);
         pc::vga().set_pixel(638, 479, 1);
       }},
      {"colour 15 everywhere",
       [] {
         bgi::setfillstyle(bgi::SOLID_FILL, 15);
         bgi::bar(0, 0, 639, 479);
       }},
      {"odd and even columns differ",
       [] {
         // The two colours of a pair add up to 15 and so are never equal; swapped halves would
         // show in every byte. Row 0 runs 15, 0, 15, 0.
         for (int y = 0; y < 480; ++y)
           for (int x = 0; x < 640; ++x)
             pc::vga().set_pixel(x, y, x % 2 ? (y % 16) : 15 - (y % 16));
       }},
      {"a changed palette",
       [] {
         bgi::setfillstyle(bgi::SOLID_FILL, 3);
         bgi::bar(100, 100, 200, 200);
         // The pixels keep colour number 3 and only its shown colour changes, so the indices and
         // the RGB reading are tested apart.
         bgi::setpalette(3, 20);
         pc::vga().set_dac_entry(20, {63, 32, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset and initgraph come before each drawing, so neither pixels nor a changed palette carry
    // over from the case before.
    pc::reset_machine();
    int driver = bgi::DETECT, mode = 0;
    bgi::initgraph(&driver, &mode, "");
    c.draw();
    std::vector<std::uint8_t> drawn(640 * 480);
    pc::vga().to_indexed(drawn.data());
    std::string path = dir_.file("t.png");
    ASSERT_EQ(host::write_screenshot(path, pc::vga()), "");

    std::vector<std::uint8_t> file = bytes_of(path);
    // Guards the two reads below. Offset 24 is 8 bytes of signature, 4 of length, 4 of type and 4
    // each for width and height.
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], 4) << "bit depth";  // IHDR: after the signature, length, type, sizes
    EXPECT_EQ(file[25], 3) << "colour type: indexed";

    host::IndexedImage img = host::read_indexed_png(path);
    ASSERT_EQ(img.error, "");
    ASSERT_EQ(img.indices, drawn);

    png_image image{};
    // The simplified reader requires the version to be set and the rest of the structure zeroed
    // before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    // This must stand between the two read calls: the first fills in the file's own format, and
    // both the buffer size and the conversion in the second follow the value set here.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, 640 * 3 = 1920 bytes each, which the 3 * i
    // indexing below relies on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    int wrong = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      // The machine has not been touched since the drawing, so its palette is still the one that
      // was written.
      pc::Rgb want = pc::vga().shown_colour(drawn[i]);
      wrong += rgb[3 * i] != want.r || rgb[3 * i + 1] != want.g || rgb[3 * i + 2] != want.b;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// A picture of more than 16 colours stays 8-bit; an odd width packs its last pixel alone.
TEST(IndexedPng, BitDepthFollowsTheColoursAndOddWidthsReadBack) {
  struct Case {
    const char* name;
    int width, colours, top;  // top: the highest pixel value drawn
    int depth;
  };
  // Two colours would fit in one bit but are expected at four. At width 13 a four-bit row takes 7
  // bytes, the last of them half used.
  const Case cases[] = {
      {"16 colours, odd width", 13, 16, 15, 4},
      {"17 colours", 12, 17, 16, 8},
      {"2 colours, width 1", 1, 2, 1, 4},
  };
  qtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int h = 5;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(c.width) * h);
    // Gives values 0 to 6, or less when top is smaller: for top 1 the five pixels are 0, 1, 0, 1,
    // 0.
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i] = static_cast<std::uint8_t>(i % 7 % (c.top + 1));
    // The pattern never gets past 6, so the highest number is placed by hand; 16 does not fit in
    // four bits and would be damaged by a wrong depth.
    px.back() = static_cast<std::uint8_t>(c.top);
    // All entries are the same default colour: only their count matters, as the test compares
    // indices and not colours.
    std::vector<pc::Rgb> palette(static_cast<std::size_t>(c.colours));
    std::string path = dir.file("p.png");
    ASSERT_EQ(host::write_indexed_png(path, c.width, h, px.data(), palette), "");
    std::vector<std::uint8_t> file = bytes_of(path);
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], c.depth);
    host::IndexedImage img = host::read_indexed_png(path);
    ASSERT_EQ(img.error, "");
    EXPECT_EQ(img.indices, px);
  }
}

TEST_F(Screenshot, UnwritablePathLeavesNothingAndSaysWhy) {
  std::string path = dir_.file("missing/s.png");
  std::string err = host::write_screenshot(path, pc::vga());
  // With position 0, rfind can match only at the start, so the message must begin with the path
  // while the reason after it may vary.
  EXPECT_EQ(err.rfind(path + ": cannot write the screenshot: ", 0), 0u) << err;
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(Screenshot, ReaderRefusesWhatIsNotAnIndexedPng) {
  std::string text = dir_.write("t.png", "not a png at all").string();
  EXPECT_EQ(host::read_indexed_png(text).error, text + ": not a PNG file");
  // A PNG cut short after its header is reported, not read past.
  std::string good = dir_.file("g.png");
  ASSERT_EQ(host::write_screenshot(good, pc::vga()), "");
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The signature and IHDR take 33 of the 60 bytes. A palette chunk of 16 entries needs 60 more
  // (12 + 48), so the cut comes before any whole picture.
  std::string cut = dir_.write("cut.png", bytes.substr(0, 60)).string();
  auto img = host::read_indexed_png(cut);
  EXPECT_NE(img.error, "");
  // A failed read must not hand out a partly filled picture.
  EXPECT_TRUE(img.indices.empty());
}

// An 8-bit indexed PNG of width x height pixels, pixel (x, y) colour (x + 3 * y) % 16, stored
// interlaced when asked.
std::vector<std::uint8_t> indexed_png(int width, int height, bool interlaced) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The vector's address travels as libpng's I/O pointer, and the callback appends each piece to
  // it, so out must outlive the writing.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  // Eight bits per pixel although 16 colours would fit in four, so the reader also meets a depth
  // that screenshots of the machine do not use.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  // Both components stay within a byte: for c = 15 they are 240 and 15.
  for (int c = 0; c < 16; ++c)
    colours[c] = {static_cast<png_byte>(c * 16), 0, static_cast<png_byte>(255 - c * 16)};
  png_set_PLTE(png, info, colours, 16);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>((x + 3 * y) % 16);
    // Points into pixels, whose size was fixed beforehand; growing it here would leave the earlier
    // row pointers dangling.
    rows.push_back(pixels.data() + static_cast<std::size_t>(y) * width);
  }
  // libpng keeps these pointers without copying the pixels, so rows and pixels must live until
  // png_write_png has returned.
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(ScreenshotReader, InterlacedAndPlainPngsGiveTheSamePixels) {
  for (bool interlaced : {false, true}) {
    // Neither 13 nor 11 is a multiple of 8, so the 8 x 8 pattern of Adam7 is cut off at the right
    // and bottom edges.
    std::vector<std::uint8_t> bytes = indexed_png(13, 11, interlaced);
    host::IndexedImage img = host::decode_indexed_png(bytes.data(), bytes.size(), "i.png");
    ASSERT_EQ(img.error, "") << interlaced;
    ASSERT_EQ(img.width, 13);
    ASSERT_EQ(img.height, 11);
    // Neighbours differ by 1 across and 3 down, modulo 16, so a misplaced pixel shows: (12, 10)
    // must be 42 % 16 = 10.
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x)
        ASSERT_EQ(img.at(x, y), (x + 3 * y) % 16)
            << "interlaced " << interlaced << " at " << x << "," << y;
  }
}

}  // namespace
