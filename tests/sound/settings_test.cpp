// SPDX-License-Identifier: GPL-2.0-or-later
// "config.ini": the exact bytes written for a selection, and how the reader takes a file.
#include "sound/settings.h"

#include <cstring>
#include <string>

#include "pc/stdio.h"
#include "support/sound_fixture.h"

namespace {

// Checks the settings writer and reader against each other through five shared globals and one
// file. select loads the globals, WriteSet turns them into the file, ReadSet turns a file back
// into globals, and selection gathers them for a single comparison. Fields that a file does not
// settle keep their earlier values, so the reading tests put known numbers in place first. The
// last test mostly calls check1 directly, which cuts one value out of a text of given length.
class Settings : public qtest::SoundTest {
 protected:
  // The numbers are rows, not hardware values: irq 3 stands for I7 and dma 2 for D1. Card 5 takes
  // its port from port16, cards 2 to 4 from port.
  struct Selection {
    int card, port, port16, irq, dma;
    bool operator==(const Selection&) const = default;
  };
  static Selection selection() { return {CardNum, PortNum, PortNum16, IntNum, DMANum}; }
  static void select(const Selection& s) {
    CardNum = static_cast<std::int16_t>(s.card);
    PortNum = static_cast<std::int16_t>(s.port);
    PortNum16 = static_cast<std::int16_t>(s.port16);
    IntNum = static_cast<std::int16_t>(s.irq);
    DMANum = static_cast<std::int16_t>(s.dma);
  }
  // Reads the file content as the dialogue does: opened "rb", ReadSet, closed.
  int read(const std::string& content) {
    c.write("CONFIG.INI", content);
    dos::FILE* fp = dos::fopen("config.ini", "rb");
    EXPECT_NE(fp, nullptr);
    int r = ReadSet(fp);
    dos::fclose(fp);
    return r;
  }
};

TEST_F(Settings, WritesTheExactFileForEachSelection) {
  struct Case {
    Selection s;
    std::string file;
  };
  // The port field a card does not use leaves no trace: {5, 2, 4, 5, 3} gives A280 from port16 4,
  // whatever port holds.
  const Case cases[] = {
      {{2, 1, 2, 3, 2}, "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n"},
      {{5, 1, 1, 2, 2}, "DRIVE=CTMIDI16.DRV\r\nSOUND=A220 I5 D1 P330 H5 T3 \r\n"},
      {{1, 2, 4, 5, 3}, "DRIVE=NO\r\nSOUND=\r\n"},
      {{5, 2, 4, 5, 3}, "DRIVE=CTMIDI16.DRV\r\nSOUND=A280 I11 D2 P330 H5 T3 \r\n"},
      {{4, 2, 1, 1, 1}, "DRIVE=CTMIDIP2.DRV\r\nSOUND=A240 I2 D0 \r\n"},
  };
  // These sizes check the expected texts themselves: two lines of 17 characters, each with CR LF,
  // make 38.
  EXPECT_EQ(cases[0].file.size(), 38u);
  EXPECT_EQ(cases[1].file.size(), 50u);
  EXPECT_EQ(cases[2].file.size(), 18u);
  EXPECT_EQ(cases[3].file.size(), 51u);
  for (const auto& k : cases) {
    select(k.s);
    ASSERT_EQ(WriteSet(), 0);
    EXPECT_EQ(c.read("CONFIG.INI"), k.file);
  }
  // An existing file is emptied, not appended to; its name keeps its case.
  c.write("Config.ini", std::string(200, 'x'));
  // Only the mixed-case file may remain, or WriteSet could pick the one left by the loop. Its 200
  // bytes exceed the 18 written, so a missing truncation would show.
  std::filesystem::remove(c.path() / "CONFIG.INI");
  select({1, 1, 1, 1, 1});
  WriteSet();
  EXPECT_EQ(c.read("Config.ini"), "DRIVE=NO\r\nSOUND=\r\n");
}

TEST_F(Settings, ReadsWhatTheWriterWrote) {
  // The file holds one port, so the unused port field must equal that of the selection loaded
  // before reading: port16 is 2 for cards 3 and 4, port is 1 for card 5.
  for (Selection s :
       {Selection{3, 2, 2, 5, 1}, Selection{5, 1, 3, 1, 3}, Selection{4, 1, 2, 4, 2}}) {
    select(s);
    WriteSet();
    // Overwrites the globals, so that a reader which changes nothing cannot pass.
    select({2, 1, 2, 3, 2});
    dos::FILE* fp = dos::fopen("config.ini", "rb");
    ASSERT_EQ(ReadSet(fp), 0);
    dos::fclose(fp);
    EXPECT_EQ(selection(), s);
  }
}

TEST_F(Settings, ReadingRules) {
  const Selection start{2, 1, 2, 3, 2};
  struct Case {
    const char* what;
    std::string file;
    int result;
    Selection after;
  };
  const std::string pad(100, ' ');
  // Each field is matched by itself, and one without a match keeps its number from start: "A300 I5
  // D7" changes irq from 3 to 2 and nothing else. A result of -1 leaves all five alone.
  const Case cases[] = {
      {"NO keeps the numbers", "DRIVE=NO\r\nSOUND=A240 I11 D0 \r\n", 0, {1, 1, 2, 3, 2}},
      {"lower-case keys are not found", "drive=CTMIDIP.DRV\r\nsound=A240 I5 D0 \r\n", -1, start},
      {"the lines in the other order",
       "SOUND=A240 I5 D0 \r\nDRIVE=CTMIDIP.DRV\r\n",
       0,
       {3, 2, 2, 2, 1}},
      {"other lines around them",
       "[qel]\r\nDRIVE=CTMIDIP.DRV\r\nX=1\r\nSOUND=A240 I9 D2 \r\n",
       0,
       {3, 2, 2, 4, 3}},
      {"CTMIDIP2.DRV is model 4",
       "DRIVE=CTMIDIP2.DRV\r\nSOUND=A220 I7 D1 \r\n",
       0,
       {4, 1, 2, 3, 2}},
      {"I2 does not match inside I11",
       "DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I11 D1 \r\n",
       0,
       {2, 1, 2, 5, 2}},
      {"A260 is no port of models 2-4",
       "DRIVE=CTMIDI2.DRV\r\nSOUND=A260 I5 D1 \r\n",
       0,
       {2, 1, 2, 2, 2}},
      {"A260 is a port of model 5",
       "DRIVE=CTMIDI16.DRV\r\nSOUND=A260 I5 D1 P330 H5 T3 \r\n",
       0,
       {5, 1, 3, 2, 2}},
      {"a value matching no row",
       "DRIVE=CTMIDI64.DRV\r\nSOUND=A300 I5 D7 \r\n",
       0,
       {2, 1, 2, 2, 2}},
      {"a field without its space",
       "DRIVE=CTMIDI2.DRV\r\nSOUND=A240 I9 D0\r\n",
       0,
       {2, 2, 2, 4, 2}},
      {"DRIVE= without SOUND=", "DRIVE=NO\r\n", -1, start},
      {"SOUND= without DRIVE=", "SOUND=A240 I5 D0 \r\n", -1, start},
      {"a key after byte 100 is not seen", "DRIVE=NO\r\n" + pad + "SOUND=\r\n", -1, start},
      {"the later of two keys wins",
       "DRIVE=NO\r\nSOUND=\r\nDRIVE=CTMIDIP.DRV\r\n",
       0,
       {3, 1, 2, 3, 2}},
      {"an empty file", "", -1, start},
  };
  for (const auto& k : cases) {
    // Without this reset, numbers read for one row would leak into the next.
    select(start);
    EXPECT_EQ(read(k.file), k.result) << k.what;
    EXPECT_EQ(selection(), k.after) << k.what;
  }
}

TEST_F(Settings, Check1NeverWritesPastItsBuffer) {
  // The guard lies directly behind the value, so the first byte written too far changes a 0x55.
  struct Guarded {
    char value[kValueBytes];
    char guard[16];
  };
  // A value of 80 bytes, then one without any carriage return in the bytes given.
  std::string long_value = "SOUND=" + std::string(80, 'A') + "\r\n";
  Guarded g;
  std::memset(&g, 0x55, sizeof g);
  ASSERT_EQ(check1(long_value.data(), static_cast<int>(long_value.size()), "SOUND=", g.value), 0);
  EXPECT_EQ(std::strlen(g.value), static_cast<std::size_t>(kValueBytes - 1));
  for (char b : g.guard) EXPECT_EQ(b, 0x55);

  std::string no_return = "DRIVE=CTMIDI2.DRV";
  std::memset(&g, 0x55, sizeof g);
  ASSERT_EQ(check1(no_return.data(), 12, "DRIVE=", g.value), 0);  // only "DRIVE=CTMIDI" given
  EXPECT_STREQ(g.value, "CTMIDI");
  EXPECT_EQ(check1(no_return.data(), 5, "DRIVE=", g.value), -1);  // the key itself cut short

  // Exactly 100 bytes without a carriage return: the reader's text ends there.
  std::memset(&g, 0x55, sizeof g);
  // 8 + 92 bytes fill the reader's 100, so the carriage return and the SOUND= key both fall
  // outside.
  std::string hundred = "DRIVE=NO" + std::string(92, 'B');
  EXPECT_EQ(read(hundred + "\r\nSOUND=\r\n"), -1);
}

}  // namespace
