// SPDX-License-Identifier: GPL-2.0-or-later
// The catalogue reader: fields at their offsets, the row bounds, and destination names.
#include "install/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds catalogue images in memory and checks how they are read. A catalogue is a 6-byte header,
// with a signed 16-bit row count at 0 and the split mark at 4, followed by 8-byte rows; header
// makes the first part and add_row appends the rest, least significant byte first. CatalogueLoad
// takes the bytes and their length, and the other catalogue calls then answer from the loaded
// structure. Destination names and volume digits are checked from plain values, without a
// catalogue.
std::vector<std::uint8_t> header(int count, int split) {
  std::vector<std::uint8_t> b(6, 0);
  b[0] = static_cast<std::uint8_t>(count);
  b[1] = static_cast<std::uint8_t>(count >> 8);
  b[2] = 0xAA;  // Reserved is never read
  b[4] = static_cast<std::uint8_t>(split);
  b[5] = static_cast<std::uint8_t>(split >> 8);
  return b;
}

void add_row(std::vector<std::uint8_t>& b, const char* ext, std::uint32_t size) {
  for (int k = 0; k < 3; ++k) b.push_back(static_cast<std::uint8_t>(ext[k]));
  b.push_back(0x77);  // Spare
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(size >> (8 * k)));
}

TEST(Catalogue, ShortFileWithHeaderAndRowsIsReadAtTheFieldOffsets) {
  auto b = header(2, 255);
  add_row(b, "EXE", 40000);
  add_row(b, "C..", 0xFFFFFFFFu);
  DiskCatalogue cat;
  CatalogueLoad(&cat, b.data(), b.size());
  EXPECT_EQ(CatalogueRows(&cat), 2);
  EXPECT_TRUE(CatalogueSplits(&cat));
  EXPECT_EQ(CatalogueSize(&cat, 0), 40000u);
  EXPECT_EQ(CatalogueSize(&cat, 1), 0xFFFFFFFFu);
  EXPECT_EQ(std::memcmp(CatalogueExt(&cat, 1), "C..", 3), 0);
}

TEST(Catalogue, OnlySplitMarkExactly255Continues) {
  // 0x01FF and 0xFFFF have 255 as their low byte, so comparing a single byte would wrongly accept
  // them.
  for (int mark : {0, 1, 254, 256, 0xFFFF, 0x01FF}) {
    auto b = header(0, mark);
    DiskCatalogue cat;
    CatalogueLoad(&cat, b.data(), b.size());
    EXPECT_FALSE(CatalogueSplits(&cat)) << mark;
  }
}

TEST(Catalogue, RowsBeyondTheBytesReadOrThe2048BytesMakeTheDiskFaulty) {
  struct Case {
    int count;
    std::size_t bytes;  // file length
    // -1 marks a faulty disk. The rows need 6 + 8 * count bytes: 255 rows need 2046 and fit, 256
    // need 2054 and cannot fit in 2048. A negative count gives no rows.
    int rows;
  } cases[] = {
      {0, 6, 0},       {-5, 6, 0},      {1, 13, -1},     {1, 14, 1},         {255, 2046, 255},
      {255, 2045, -1}, {256, 2048, -1}, {300, 4096, -1}, {0x7FFF, 2048, -1}, {3, 2, -1},
  };
  for (const Case& c : cases) {
    // The buffer holds at least the header, so the copy stays in bounds even where the load is
    // told of 2 bytes.
    std::vector<std::uint8_t> b(std::max<std::size_t>(c.bytes, 6), 0x2E);
    auto h = header(c.count, 0);
    std::copy(h.begin(), h.end(), b.begin());
    DiskCatalogue cat;
    CatalogueLoad(&cat, b.data(), c.bytes);
    EXPECT_EQ(CatalogueRows(&cat), c.rows) << c.count << " rows in " << c.bytes << " bytes";
  }
}

TEST(Catalogue, BytesBeyond2048AreIgnored) {
  std::vector<std::uint8_t> b(3000, 0x55);
  DiskCatalogue cat;
  CatalogueLoad(&cat, b.data(), b.size());
  EXPECT_EQ(cat.length, 2048);
}

TEST(Catalogue, DestinationNamesTakeTheRowsExtensionSkippingDots) {
  struct Case {
    const char* found;
    const char* ext;
    const char* target;
  } cases[] = {
      {"GAME.004", "EXE", "GAME.EXE"}, {"GAME.004", "C..", "GAME.C"},
      {"GAME.004", "...", "GAME."},    {"GAME.004", "H..", "GAME.H"},
      {"A.123", ".X.", "A.X"},         {"QEL1.000", "E\0X", "QEL1.E"},
  };
  for (const Case& c : cases) {
    char out[16];
    VolumeTarget(out, c.found, reinterpret_cast<const std::uint8_t*>(c.ext));
    // The length is given because one extension has a zero byte inside, which ends the name there.
    EXPECT_STREQ(out, c.target) << c.found << " " << std::string(c.ext, 3);
  }
}

TEST(Catalogue, VolumeNumbersAreThreeDigits) {
  char d[4];
  EXPECT_TRUE(VolumeDigits(d, 0));
  EXPECT_STREQ(d, "000");
  EXPECT_TRUE(VolumeDigits(d, 42));
  EXPECT_STREQ(d, "042");
  EXPECT_FALSE(VolumeDigits(d, -1));
  EXPECT_FALSE(VolumeDigits(d, 1000));
}

}  // namespace
