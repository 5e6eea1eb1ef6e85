// SPDX-License-Identifier: GPL-2.0-or-later
// The machine file's lines: every value of bytes 01h-FFh comes back exactly and takes one
// line; hand-written forms are read as written, an older version's files as it wrote them; a bad
// line is named by its number.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/machine_file_text.h"
#include "host/shown_text.h"

namespace {

using host::MachineFileEntry;

// Entries of name and value are written to text and parsed back, first with random values, then
// with fixed texts that must be read or refused. The format line at the top decides how a
// backslash in double quotes is taken, so the same value can mean different things with and
// without it. A refused text gives one message that begins with its line number. The last test
// covers host::shown, which the others use to print text in their failure messages.
TEST(MachineFileText, AnyValueComesBackExactlyOnALineOfItsOwn) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(20);
  // Values start at 1 because the format cannot hold a zero byte.
  std::uniform_int_distribution<int> byte(1, 255), length(0, 24), count(1, 6);
  // Bytes that the quoting must deal with come often.
  const std::string awkward = "\"'\\;#=\n\r\t \x7f\x80\xff[]x";
  std::uniform_int_distribution<std::size_t> pick(0, awkward.size() - 1);
  const char* names[] = {"floppy", "hd", "soundfont", "launcher", "sound-card"};
  for (int round = 0; round < 2000; ++round) {
    std::vector<MachineFileEntry> entries;
    for (int n = count(random); n > 0; --n) {
      std::string value;
      for (int k = length(random); k > 0; --k)
        value += static_cast<char>(byte(random) % 2 ? byte(random) : awkward[pick(random)]);
      // A name may come up twice in a round; both entries must return, in their order.
      entries.push_back({names[static_cast<std::size_t>(byte(random)) % 5], value});
    }
    std::string text = host::machine_file_text(entries);
    std::vector<MachineFileEntry> back;
    std::string error;
    ASSERT_TRUE(host::parse_machine_file(text, &back, &error)) << error << "\n" << text;
    ASSERT_EQ(back, entries) << host::shown(text);
    // The extra line is the format line: three entries give four line ends. A line break inside a
    // value must therefore be written as an escape, or the count would be too high.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(entries.size()) + 1)
        << host::shown(text);
  }
}

// Turns on the escapes: with this line "\x2F" in double quotes is read as a slash, and without it
// \x41 stays four characters.
constexpr const char* kFormat = "# quorvex-setup machine file 2\n";

TEST(MachineFileText, HandWrittenLinesAreReadAsWritten) {
  struct Case {
    // An unquoted value runs to the end of its line, semicolon included, and loses only the blanks
    // and carriage return around it. Single quotes take a backslash as it stands, and two quoted
    // values on one line give two entries of the same name.
    std::string text;
    std::vector<MachineFileEntry> entries;
  } cases[] = {
      {"; a comment\n# another\n\n  hd = C=/dos/c ; no comment here \r\n",
       {{"hd", "C=/dos/c ; no comment here"}}},
      {"soundfont='/a \"b\" \\c'\n", {{"soundfont", "/a \"b\" \\c"}}},
      {"floppy=\"A=/x\" 'B=/y'  ; two drives\n", {{"floppy", "A=/x"}, {"floppy", "B=/y"}}},
      {std::string(kFormat) + "launcher=\"\\x2Fbin\\\\sh\\\"\"\nheadless=true",
       {{"launcher", "/bin\\sh\""}, {"headless", "true"}}},
      // Without the format line, as an older version wrote them: a backslash is itself.
      {"launcher=\"a\\b\"\nhd=\"C=D:\\games\\x41\"\n",
       {{"launcher", "a\\b"}, {"hd", "C=D:\\games\\x41"}}},
      {"script=\n", {{"script", ""}}},
  };
  for (const auto& c : cases) {
    std::vector<MachineFileEntry> entries;
    std::string error;
    EXPECT_TRUE(host::parse_machine_file(c.text, &entries, &error)) << c.text << ": " << error;
    EXPECT_EQ(entries, c.entries) << c.text;
  }
}

TEST(MachineFileText, ABadLineIsNamedByItsNumber) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"hd=\"C=/x\nheadless=true\n", "line 1: the value has no closing \""},
      {std::string(kFormat) + "hd=\"C:\\dos\"\n",
       "line 2: unknown escape \\d (a backslash is written \\\\)"},
      {std::string(kFormat) + "hd=\"\\x00\"\n", "line 2: \\x00: a value cannot hold a zero byte"},
      {"hd=\"C=/x\" trailing\n", "line 1: text after the quoted value (quote the whole value)"},
      {"[machine]\n", "line 1: sections are not used: each line is name=value"},
      {"headless\n", "line 1: no = in the line (name=value)"},
      {" = x\n", "line 1: no option's name before the ="},
      {std::string("hd=\"C=/x\0\"\n", 11), "line 1: a zero byte: not a text file"},
  };
  for (const auto& c : cases) {
    std::vector<MachineFileEntry> entries;
    std::string error;
    EXPECT_FALSE(host::parse_machine_file(c.text, &entries, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// The bytes C2 9B are well-formed UTF-8 but encode a control character, so they are shown as hex
// too; ED A0 80 encodes a surrogate, which UTF-8 does not allow.
TEST(ShownText, ControlBytesAndBrokenUtf8AreShownAsHex) {
  EXPECT_EQ(host::shown("CTMIDI\x1b[2J.DRV\r"), "CTMIDI\\x1B[2J.DRV\\x0D");
  EXPECT_EQ(host::shown("games/遊戲/café"), "games/遊戲/café");
  EXPECT_EQ(host::shown("\xc2\x9b"
                        "x\xb9\x43\x7f\xed\xa0\x80"),
            "\\xC2\\x9Bx\\xB9C\\x7F\\xED\\xA0\\x80");
}

}  // namespace
