// SPDX-License-Identifier: GPL-2.0-or-later
// The PNGs the program makes itself, read by a decoder that is not ours (Python's zlib and a
// chunk reader written to the PNG format) and by libpng; and the bands kept from one image to
// the next never stand in for rows that changed.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/png_bands.h"
#include "host/screenshot.h"
#include "support/disk_sets.h"
#include "support/temp_dir.h"

namespace {

// Prints "width height depth" and every pixel's value in hex for each file, after checking
// every chunk's CRC, the zlib stream (adler32 included) and the filter bytes.
constexpr const char* kDecoder = R"(import struct, sys, zlib
for name in sys.argv[1:]:
    data = open(name, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
    at, idat, types = 8, b'', []
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack('>I', data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, 'crc of ' + kind.decode()
        types.append(kind)
        if kind == b'IHDR':
            w, h, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        if kind == b'IDAT':
            idat += body
        at += 12 + length
    assert types[0] == b'IHDR' and types[1] == b'PLTE' and types[-1] == b'IEND', types
    assert colour == 3 and interlace == 0
    raw = zlib.decompress(idat)
    stride = (w * depth + 7) // 8
    assert len(raw) == h * (stride + 1), 'raw size'
    pixels = bytearray()
    for y in range(h):
        row = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        assert row[0] == 0, 'filter'
        for x in range(w):
            if depth == 8:
                pixels.append(row[1 + x])
            else:
                pixels.append(row[1 + x // 2] >> (4 if x % 2 == 0 else 0) & 15)
    print(w, h, depth, pixels.hex())
)";

struct Picture {
  int width, height;
  std::vector<std::uint8_t> pixels;
  int colours = 16;
};

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (std::uint8_t b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string expected_line(const Picture& p, int depth) {
  return std::to_string(p.width) + " " + std::to_string(p.height) + " " + std::to_string(depth) +
         " " + hex(p.pixels);
}

// Writes each picture in turn, as consecutive snaps are, and has the outside decoder read
// every file; each must give its own picture's pixels. libpng must read each the same.
void expect_decoded(const std::vector<Picture>& pictures, const std::vector<int>& depths) {
  qtest::TempDir dir;
  std::string script = dir.write("decode.py", kDecoder).string();
  std::string command = "python3 " + qtest::quoted(script);
  std::string want;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    std::vector<pc::Rgb> palette(static_cast<std::size_t>(p.colours));
    for (std::size_t c = 0; c < palette.size(); ++c)
      palette[c] = {static_cast<std::uint8_t>(c * 13), static_cast<std::uint8_t>(255 - c), 7};
    std::string path = dir.file(std::to_string(i) + ".png");
    ASSERT_EQ(host::write_indexed_png(path, p.width, p.height, p.pixels.data(), palette), "");
    host::IndexedImage back = host::read_indexed_png(path);
    ASSERT_EQ(back.error, "") << i;
    EXPECT_EQ(back.indices, p.pixels) << "libpng, picture " << i;
    EXPECT_EQ(back.palette.size(), palette.size()) << i;
    command += " " + qtest::quoted(path);
    want += expected_line(p, depths[i]) + "\n";
  }
  qtest::CommandResult r = qtest::run_command(command);
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
  EXPECT_TRUE(r.output == want) << "the outside decoder read other pixels";
}

Picture screen(int fill) {
  return {640, 480, std::vector<std::uint8_t>(640 * 480, static_cast<std::uint8_t>(fill))};
}

void set(Picture* p, int x, int y, int colour) {
  p->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p->width) +
            static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
}

TEST(PngBands, AnOutsideDecoderReadsTheColourNumbersOfEachPicture) {
  Picture bars = screen(0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) set(&bars, x, y, x / 40);
  Picture noise = screen(0);
  std::uint32_t seed = 99;
  for (std::uint8_t& px : noise.pixels) {
    seed = seed * 1103515245u + 12345u;
    px = static_cast<std::uint8_t>(seed >> 16 & 15);
  }
  Picture edges = screen(15);
  set(&edges, 0, 0, 1);
  set(&edges, 639, 479, 2);
  Picture odd{13, 37, std::vector<std::uint8_t>(13 * 37)};
  for (std::size_t i = 0; i < odd.pixels.size(); ++i)
    odd.pixels[i] = static_cast<std::uint8_t>(i % 11);
  Picture many{20, 17, std::vector<std::uint8_t>(20 * 17), 200};
  for (std::size_t i = 0; i < many.pixels.size(); ++i)
    many.pixels[i] = static_cast<std::uint8_t>(i * 7 % 200);
  Picture one_row{1, 1, {9}};
  // blank, bars, noise, edges; an odd width and a height of no whole band; more than 16
  // colours (8 bits a pixel); a single pixel.
  expect_decoded({screen(0), bars, noise, edges, odd, many, one_row}, {4, 4, 4, 4, 4, 8, 4});
}

TEST(PngBands, ASnapAfterSomeRowsChangedDecodesToTheNewScreen) {
  const int band = host::kPngBandRows;
  Picture base = screen(3);
  for (int x = 0; x < 640; ++x) set(&base, x, 200, x % 16);
  Picture last_row = base;
  set(&last_row, 639, 479, 9);
  Picture band_edges = last_row;
  for (int x = 0; x < 640; ++x) {
    set(&band_edges, x, band - 1, 5);  // the last row of the first band
    set(&band_edges, x, band, 6);      // and the first of the second
  }
  // The byte before a band is all a band may refer to: the second band starts with 0s and is
  // as it was, the byte before it goes from 0 to 1 and back.
  Picture zeros = screen(0);
  Picture zeros_but_one = zeros;
  set(&zeros_but_one, 639, band - 1, 1);
  Picture narrower{320, 480, std::vector<std::uint8_t>(320 * 480, 3)};
  expect_decoded(
      {base, last_row, band_edges, base, zeros, zeros_but_one, zeros, narrower, base, base},
      {4, 4, 4, 4, 4, 4, 4, 4, 4, 4});
}

}  // namespace
