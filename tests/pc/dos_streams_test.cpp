// SPDX-License-Identifier: GPL-2.0-or-later
// Buffered streams: text mode's CR LF, binary mode's bytes, fgets, seeking and appending.
#include <string>

#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "pc/stdio.h"
#include "support/temp_dir.h"

namespace {

// Runs the stream calls on files in a temporary folder mounted as C: and checks both sides of the
// translation. Tests that write go through a stream, close it and then read the host file's raw
// bytes; tests that read put raw bytes there first and look at what the stream returns. Closing
// before the comparison matters, as buffered output may not have reached the file until then.
class DosStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::reset_machine();
    pc::MachineOptions o;
    o.hard_disks = {"C=" + dir.str()};  // the start directory is read-only to the program
    o.start_dir = start.str();
    ASSERT_EQ(pc::configure_drives(o), "");
    dos::select_disk(2);
  }
  qtest::TempDir dir, start;
};

TEST_F(DosStreams, TextModeWritesCrLfAndBinaryModeWritesBytes) {
  dos::FILE* f = dos::fopen("config.ini", "wt");
  ASSERT_NE(f, nullptr);
  dos::fputs("DRIVE=CTMIDI2.DRV\n", f);
  dos::fputs("SOUND=A220 I5 D1 T1\n", f);
  dos::fclose(f);
  EXPECT_EQ(dir.read("CONFIG.INI"), "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I5 D1 T1\r\n");
  f = dos::fopen("RAW.BIN", "wb");
  // The result counts items, not bytes: here 3 items of size 1.
  EXPECT_EQ(dos::fwrite("a\nb", 1, 3, f), 3u);
  dos::fclose(f);
  EXPECT_EQ(dir.read("RAW.BIN"), "a\nb");
  f = dos::fopen("PLAIN.TXT", "w");  // no letter: text, as DOS compilers default
  dos::fputs("x\n", f);
  dos::fclose(f);
  EXPECT_EQ(dir.read("PLAIN.TXT"), "x\r\n");
}

TEST_F(DosStreams, TextModeReadsCrLfAsLfAndStopsAtCtrlZ) {
  // The literal is split after 1Ah because the a and f of "after" are hex digits and would be
  // taken into the escape.
  dir.write("CONFIG.INI",
            "DRIVE=A\r\nSOUND=B\r\nlone\rcr\r\n\x1A"
            "after");
  dos::FILE* f = dos::fopen("config.ini", "r");
  ASSERT_NE(f, nullptr);
  char line[64];
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "DRIVE=A\n");
  ASSERT_NE(dos::fgets(line, 5, f), nullptr);
  EXPECT_STREQ(line, "SOUN");  // size - 1 characters at most
  // The next call goes on where the short buffer cut the line, so no character is lost.
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "D=B\n");
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "lone\rcr\n");
  // The text ends at the 1Ah byte, so "after" is not delivered.
  EXPECT_EQ(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_TRUE(dos::feof(f));
  dos::fclose(f);
  f = dos::fopen("CONFIG.INI", "rb");
  char all[64] = {};
  // Binary mode gives every byte: three lines of 9, the 1Ah and the 5 of "after" make 33.
  EXPECT_EQ(dos::fread(all, 1, sizeof all, f), 33u);
  dos::fclose(f);
}

TEST_F(DosStreams, SeekTellAndReadInBinary) {
  std::string data;
  // Neighbouring bytes differ by 7 (modulo 256), so a read that is off by one position shows up.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7);
  dir.write("ASC.1", data);
  dos::FILE* f = dos::fopen("ASC.1", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fgetc(f), static_cast<unsigned char>(data[0]));
  EXPECT_EQ(dos::ftell(f), 1);
  char buf[1000];
  EXPECT_EQ(dos::fread(buf, 10, 100, f), 100u);
  EXPECT_EQ(std::string(buf, 1000), data.substr(1, 1000));
  // One byte from fgetc and 100 items of 10 bytes make 1001: the position is the caller's, not how
  // far the buffer has read ahead.
  EXPECT_EQ(dos::ftell(f), 1001);
  EXPECT_EQ(dos::fseek(f, 0, dos::kSeekEnd), 0);
  EXPECT_EQ(dos::ftell(f), 3000);
  // From 3000 back to 2990, which leaves 10 bytes for a request of 100; that short read sets the
  // end-of-file state and the next seek clears it.
  EXPECT_EQ(dos::fseek(f, -10, dos::kSeekCur), 0);
  EXPECT_EQ(dos::fread(buf, 1, 100, f), 10u);
  EXPECT_TRUE(dos::feof(f));
  EXPECT_EQ(dos::fseek(f, 2, dos::kSeekSet), 0);
  EXPECT_FALSE(dos::feof(f));
  EXPECT_EQ(dos::fgetc(f), static_cast<unsigned char>(data[2]));
  dos::fclose(f);
}

TEST_F(DosStreams, AppendAndMissingFiles) {
  EXPECT_EQ(dos::fopen("NONE.TXT", "r"), nullptr);
  EXPECT_EQ(dos::fopen("NONE.TXT", "q"), nullptr);
  dir.write("LOG.TXT", "one\r\n");
  dos::FILE* f = dos::fopen("LOG.TXT", "a");
  ASSERT_NE(f, nullptr);
  dos::fputs("two\n", f);
  dos::fclose(f);
  EXPECT_EQ(dir.read("LOG.TXT"), "one\r\ntwo\r\n");
  // Appending creates a missing file, even when nothing is written.
  f = dos::fopen("NEW.TXT", "a");
  ASSERT_NE(f, nullptr);
  dos::fclose(f);
  EXPECT_TRUE(dir.exists("NEW.TXT"));
}

}  // namespace
