// SPDX-License-Identifier: GPL-2.0-or-later
// qpcx as users run it: pictures that the program's loaders show with the colours they were
// made with, held palette entries, PCX back to PNG, and its faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/screenshot.h"
#include "pc/drives.h"
#include "pc/vga.h"
#include "screen/pictures.h"
#include "support/disk_sets.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"

namespace {

// Runs the qpcx executable on a small generated picture and judges the result in three ways: by
// the pixels and palette that the program's two loaders put on the screen, by bytes of the PCX
// header, and by decoding back to PNG. The fixture writes in.png and makes its temporary folder
// the program's start folder, so the loaders can be given bare file names. Pixel checks pin the
// sixteen palette entries first, since they compare colour numbers and not colours.
std::string q(const std::filesystem::path& p) {
  return qtest::quoted(p);
}
using qtest::run_command;

const std::vector<pc::Rgb> kColours = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Pins the sixteen entries to kColours, for example " --fixed 1=800000" for {128, 0, 0}. Each
// option starts with a space, so the result can be appended directly to a command.
std::string fixed_all() {
  std::string args;
  char hex[32];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(hex, sizeof hex, " --fixed %d=%02X%02X%02X", i, kColours[i].r, kColours[i].g,
                  kColours[i].b);
    args += hex;
  }
  return args;
}

// Runs of three equal pixels, shifted by 5 from row to row. Row 0 ends at 14, as 44 / 3 is 14;
// number 15 first appears at x = 30, y = 1, so the picture uses all sixteen numbers.
int pattern(int x, int y) {
  return (x / 3 + y * 5) & 15;
}

class Qpcx : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::vector<std::uint8_t> px(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        px[static_cast<std::size_t>(y * kW + x)] = static_cast<std::uint8_t>(pattern(x, y));
    ASSERT_EQ(host::write_indexed_png(dir.file("in.png"), kW, kH, px.data(), kColours), "");
    pc::MachineOptions o;
    o.start_dir = dir.str();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  int qpcx(const std::string& args, std::string* output = nullptr) {
    auto r = run_command(std::string(QPCX_EXE) + " " + args);
    if (output) *output = r.output;
    return r.status;
  }
  static constexpr int kW = 45, kH = 7;  // a width that is no multiple of 8
  qtest::TempDir dir;
};

TEST_F(Qpcx, BothLoadersShowTheColourNumbersItWrote) {
  ASSERT_EQ(qpcx("encode --dither 0 " + q(dir.file("in.png")) + " " + q(dir.file("game.pcx")) +
                 fixed_all()),
            0);
  ASSERT_EQ(qpcx("encode --dither 0 --high-plane-first " + q(dir.file("in.png")) + " " +
                 q(dir.file("game1.pcx")) + fixed_all()),
            0);
  Showpcx1(0, 0, "game.pcx");
  Showpcx3(200, 124, "game1.pcx");
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(px(x, y), pattern(x, y)) << "full-screen loader at " << x << "," << y;
      ASSERT_EQ(px(200 + x, 124 + y), pattern(x, y)) << "placed loader at " << x << "," << y;
    }
  // Six plane bytes cover 48 pixels, so x = 48 is the first column past the padded picture line.
  EXPECT_EQ(px(kW + 3, 0), 12) << "the full-screen loader's fill beside the picture";
  for (int i = 0; i < 16; ++i) {
    // Colour number i is expected in DAC entry i + 1. The DAC keeps 6 bits a channel, so 192 reads
    // back as 48.
    pc::Rgb e = pc::vga().dac_entry(i + 1);
    EXPECT_EQ(e.r, kColours[i].r >> 2) << i;
    EXPECT_EQ(e.b, kColours[i].b >> 2) << i;
  }
}

TEST_F(Qpcx, HeldEntriesKeepTheirNumbersAndDecodeGivesThePixelsBack) {
  ASSERT_EQ(qpcx("encode " + q(dir.file("in.png")) + " " + q(dir.file("q.pcx")) +
                 " --fixed 14=2C3656 --fixed 9=FFD23C"),
            0);
  std::string pcx = dir.read("q.pcx");
  ASSERT_GE(pcx.size(), 128u);
  // The header palette starts at byte 16 with three bytes an entry, so entry 14 is at byte 58 and
  // entry 9 at byte 43.
  EXPECT_EQ(pcx.substr(16 + 3 * 14, 3), "\x2C\x36\x56");
  EXPECT_EQ(pcx.substr(16 + 3 * 9, 3), "\xFF\xD2\x3C");
  EXPECT_EQ(pcx[65], 4) << "four planes";
  EXPECT_EQ(pcx[66], 6) << "plane lines of ceil(45 / 8) bytes";

  // Encoded anew with every entry pinned: the run above held two, which leaves the other colour
  // numbers open.
  ASSERT_EQ(
      qpcx("encode --dither 0 " + q(dir.file("in.png")) + " " + q(dir.file("e.pcx")) + fixed_all()),
      0);
  ASSERT_EQ(qpcx("decode " + q(dir.file("e.pcx")) + " " + q(dir.file("back.png"))), 0);
  auto back = host::read_indexed_png(dir.file("back.png"));
  ASSERT_EQ(back.error, "");
  ASSERT_EQ(back.width, kW);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(back.at(x, y), pattern(x, y));
}

TEST_F(Qpcx, FaultsEndWithStatus2AndOneLine) {
  dir.write("short.pcx", std::string(100, '\0'));
  struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"decode " + q(dir.file("short.pcx")) + " " + q(dir.file("o.png")), 2,
       "qpcx: " + dir.file("short.pcx") + ": shorter than its 128-byte header (100 bytes)\n"},
      {"decode " + q(dir.file("none.pcx")) + " " + q(dir.file("o.png")), 2,
       "qpcx: " + dir.file("none.pcx") + ": cannot be opened (No such file or directory)\n"},
      {"encode " + q(dir.file("in.png")) + " " + q(dir.file("o.pcx")) + " --fixed 16=000000", 2,
       "qpcx: --fixed 16=000000: expected N=RRGGBB, N 0-15\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(qpcx(c.args, &out), c.status) << c.args;
    EXPECT_EQ(out, c.says);
  }
  EXPECT_FALSE(dir.exists("o.png"));
  EXPECT_FALSE(dir.exists("o.pcx"));
  EXPECT_EQ(qpcx(""), 2) << "usage";
}

}  // namespace
