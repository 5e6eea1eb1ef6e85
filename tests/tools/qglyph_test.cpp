// SPDX-License-Identifier: GPL-2.0-or-later
// qglyph as the build runs it: glyph files for exactly the characters of the texts, that the
// lookups find, with glyphs fitted to 15 rows; and its faults.
#include <gtest/gtest.h>

#include <string>

#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/temp_dir.h"
#include "text/chi.h"

namespace {

std::string q(const std::filesystem::path& p) {
  return qtest::quoted(p);
}
using qtest::run_command;

int qglyph(const std::string& args, std::string* output = nullptr) {
  auto r = run_command(std::string(QGLYPH_EXE) + " " + args);
  if (output) *output = r.output;
  return r.status;
}

// The glyph rows of a record: 15 rows of `width` bits, as 16-bit values.
unsigned row_of(const unsigned char* table, int record, int row, bool wide) {
  const unsigned char* r = table + 34 * record + 4;
  return wide ? (r[2 * row] << 8 | r[2 * row + 1]) : r[row] << 8;
}

TEST(Qglyph, FilesHoldExactlyTheDrawableCharacters) {
  qtest::TempDir dir;
  dir.write("texts", "\xB6\x7D\xA9\x6C\n\xA1\x41gA\r\n");  // 開始 / ，gA
  ASSERT_EQ(qglyph("--out " + q(dir.path()) + " --texts " + q(dir.file("texts"))), 0);
  ASSERT_TRUE(qtest::load_glyph_files(dir.str()));
  ChiCounts n = CountChi();
  EXPECT_EQ(n.asc, 125) << "bytes 1-127 but CR and LF";
  EXPECT_EQ(n.spc, 1 + 10 + 26 + 26 + 1) << "， and the full-width forms of hal2all";
  EXPECT_EQ(n.std, 2);
  EXPECT_EQ(PicLen1, 34u * 125);
  EXPECT_EQ(PicLen2, 34u * 64);
  EXPECT_EQ(PicLen3, 34u * 2);
  for (int trail = 0xAF; trail <= 0xB8; ++trail) EXPECT_GE(SpcTrans(0xA2, trail), 0);
  EXPECT_GE(SpcTrans(0xA2, 0x40), 0) << "＼";
  EXPECT_GE(SpcTrans(0xA3, 0x43), 0) << "ｚ";
  int open = StdTrans(0xB6, 0x7D);
  ASSERT_GE(open, 0);
  int ink = 0;
  for (int r = 0; r < 15; ++r) ink += __builtin_popcount(row_of(PicBuf3, open, r, true));
  EXPECT_GT(ink, 20) << "開 has its strokes";
  // One baseline for both fonts, under row 12: the 8x16 font loses its empty top row, so
  // capitals stand on row 12 and g keeps its descender in rows 13 and 14.
  EXPECT_NE(row_of(PicBuf1, AscTrans('A'), 12, false), 0u);
  EXPECT_EQ(row_of(PicBuf1, AscTrans('A'), 13, false), 0u);
  EXPECT_NE(row_of(PicBuf1, AscTrans('g'), 14, false), 0u);
  EXPECT_NE(row_of(PicBuf3, open, 12, true), 0u) << "開 stands on the same baseline";
  EXPECT_EQ(row_of(PicBuf3, open, 14, true), 0u);
}

TEST(Qglyph, FaultsEndWithStatus2NamingWhatIsWrong) {
  qtest::TempDir dir;
  dir.write("bad", "ok\n\x85\x41\n");
  dir.write("good", "A\n");
  std::string out;
  EXPECT_EQ(qglyph("--out " + q(dir.path()) + " --texts " + q(dir.file("bad")), &out), 2);
  EXPECT_EQ(out, "qglyph: " + dir.file("bad") + ":2: byte 133 starts no Big5 character\n");
  EXPECT_EQ(qglyph("--out " + q(dir.path()) + " --texts " + q(dir.file("good")) + " --big5-font " +
                       q(dir.file("nofont.pcf")),
                   &out),
            2);
  EXPECT_EQ(out, "qglyph: " + dir.file("nofont.pcf") + ": not a font FreeType can read\n");
  EXPECT_FALSE(dir.exists("word")) << "nothing is written after a fault";
  EXPECT_EQ(qglyph("--texts " + q(dir.file("good"))), 2) << "--out is required";
}

}  // namespace
