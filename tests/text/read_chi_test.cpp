// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the glyph files from the start directory, and what each bad file makes the
// program say before it ends with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/drives.h"
#include "pc/machine.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "support/temp_dir.h"
#include "text/chi.h"

namespace {

// Each test works on its own copy of the demo glyph files, so it can damage or remove one without
// touching the originals.
class ReadingGlyphs : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Overwriting is needed because the table of bad files calls SetUp again for each case, and
    // the copy must then replace the file damaged before.
    for (const char* f : {"asc.1", "spc.1", "std.1", "word"})
      std::filesystem::copy_file(qtest::demo_start_dir() + "/" + f, start.path() / f,
                                 std::filesystem::copy_options::overwrite_existing);
    pc::MachineOptions o;
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  // Runs ReadChi; returns its exit status (-1 when it returns) and what it printed.
  int read(std::string* printed) {
    // ReadChi ends the program by throwing ProgramExit, so -1 survives only if it returns
    // normally. Either way the capture is closed below, before the next one starts.
    int status = -1;
    testing::internal::CaptureStdout();
    try {
      ReadChi();
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    *printed = testing::internal::GetCapturedStdout();
    return status;
  }
  qtest::TempDir start;
};

TEST_F(ReadingGlyphs, LoadsAllFourFiles) {
  std::string out;
  ASSERT_EQ(read(&out), -1);
  EXPECT_EQ(out, "");
  // size1 holds the length of the list and PicLen3 that of the standard glyph table, both in
  // bytes.
  EXPECT_EQ(static_cast<std::uintmax_t>(size1), std::filesystem::file_size(start.path() / "word"));
  EXPECT_EQ(PicLen3, std::filesystem::file_size(start.path() / "std.1"));
  EXPECT_EQ(buf[0], 1) << "the list starts with byte 1";
  // 'A' is 65: 64 bytes stand before it, less LF and CR, which take no record, so its record is
  // 62.
  EXPECT_EQ(AscTrans('A'), 'A' - 1 - 2) << "bytes 1-127 without CR and LF, in order";
  bgi::setfillstyle(bgi::SOLID_FILL, 0);
  bgi::bar(0, 0, 639, 479);
  Chi("A", 0, 0, 11, 14);
  // The screen was cleared to 0, so 14 here is the cell's background, painted where the glyph has
  // no ink.
  EXPECT_EQ(px(0, 0), 14);
}

TEST_F(ReadingGlyphs, BadFilesAreNamedAndEndTheProgram) {
  // Sizes sit just past a limit: 65536 and 32768 are one byte too many. Bytes 1-127 without CR and
  // LF need 125 records of 34 bytes, and 34 * 124 + 33 is one byte short of that.
  struct {
    const char* file;
    std::string content;  // "-" removes the file
    std::string printed;
  } cases[] = {
      {"asc.1", "-",
       "This Directory is not exist asc.1\nasc.1: cannot be opened in the start directory\n"},
      {"spc.1", "-",
       "This Directory is not exist spc.1\nspc.1: cannot be opened in the start directory\n"},
      {"std.1", "-",
       "This Directory is not exist std.1\nstd.1: cannot be opened in the start directory\n"},
      {"word", "-", "Open File Error\nword: cannot be opened in the start directory\n"},
      {"std.1", "", "std.1: empty file\n"},
      {"word", "", "word: empty file\n"},
      {"asc.1", std::string(65536, '\0'),
       "asc.1: too long (a table holds at most 65535 bytes, the list 32767)\n"},
      {"word", std::string(32768, '\r'),
       "word: too long (a table holds at most 65535 bytes, the list 32767)\n"},
      {"asc.1", std::string(34 * 124 + 33, '\0'),
       "asc.1: fewer glyphs than the character list names\n"},
      {"spc.1", std::string(34, '\0'), "spc.1: fewer glyphs than the character list names\n"},
      {"std.1", std::string(34, '\0'), "std.1: fewer glyphs than the character list names\n"},
  };
  for (const auto& c : cases) {
    // The machine is reset and the good files copied back, so each case has exactly one bad file.
    pc::reset_machine();
    SetUp();
    if (c.content == "-")
      std::filesystem::remove(start.path() / c.file);
    else
      start.write(c.file, c.content);
    std::string out;
    EXPECT_EQ(read(&out), 2) << c.file;
    EXPECT_EQ(out, c.printed) << c.file;
  }
}

TEST_F(ReadingGlyphs, TheLongestListStillLoads) {
  // One letter and 32766 line feeds name a single record, so the list reaches its greatest length
  // without asking for more glyphs. It names no wide character, and one record in each wide table
  // is enough.
  std::string list = "A";
  while (list.size() < 32767) list += '\n';
  start.write("word", list);
  start.write("spc.1", std::string(34, '\0'));
  start.write("std.1", std::string(34, '\0'));
  std::string out;
  EXPECT_EQ(read(&out), -1) << out;
  EXPECT_EQ(size1, 32767);
  EXPECT_EQ(AscTrans('A'), 0);
}

}  // namespace
