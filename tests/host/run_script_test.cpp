// SPDX-License-Identifier: GPL-2.0-or-later
// Reading run scripts: every command, the key names, and mistakes named by file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run_script.h"
#include "support/temp_dir.h"

namespace {

using host::parse_run_script;
using host::ScriptCommand;
using Codes = std::vector<std::uint8_t>;

// Script text is turned into commands without running them. parse_run_script gives either the
// commands in order, with line numbers and decoded keys, or an error that starts with the given
// name and the line number; load_run_script reads a file first and takes its path apart from the
// name shown in messages. key_codes, tested on its own, turns a key name into DOS codes and gives
// an empty list for a name it does not know.
TEST(RunScript, KeyNamesGiveDosCodes) {
  struct Case {
    const char* name;
    Codes codes;
  } cases[] = {
      {"Enter", {13}},   {"esc", {27}},     {"Backspace", {8}}, {"Tab", {9}},      {"Up", {0, 72}},
      {"Down", {0, 80}}, {"Left", {0, 75}}, {"Right", {0, 77}}, {"Home", {0, 71}}, {"End", {0, 79}},
      {"Del", {0, 83}},  {"Ins", {0, 82}},  {"PgUp", {0, 73}},  {"PgDn", {0, 81}}, {"F1", {0, 59}},
      {"F10", {0, 68}},  {"y", {'y'}},      {"Y", {'Y'}},       {"5", {'5'}},      {"08", {8}},
      {"255", {255}},    {"Space", {32}},   {"0", {'0'}},
  };
  // One digit is the character typed, so 5 gives code 53, while two or three digits are a decimal
  // code, so 08 gives 8. The code must lie within 1 to 255, which rules out 00 and 256.
  for (const auto& c : cases) EXPECT_EQ(host::key_codes(c.name), c.codes) << c.name;
  for (const char* bad : {"00", "256", "F11", "Enterr", "", "\x01"})
    EXPECT_TRUE(host::key_codes(bad).empty()) << bad;
}

TEST(RunScript, CommandsInOrderWithCommentsAndRepeats) {
  auto p = parse_run_script(
      "# a comment\n"
      "key Down x3   # three times\n"
      "\n"
      "  wait 1500\r\n"
      "type C:\\QEL #1\n"
      "snap shots/step 1.png\n"
      "eject a:\n"
      "insert B: 2\n",
      "s.txt");
  ASSERT_EQ(p.error, "");
  const auto& c = p.script.commands;
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].kind, ScriptCommand::Kind::kKeys);
  // Three presses of two codes, not one list of six: each press stays whole.
  EXPECT_EQ(c[0].keys, (std::vector<Codes>{{0, 80}, {0, 80}, {0, 80}}));
  EXPECT_EQ(c[0].line, 2);
  EXPECT_EQ(c[1].kind, ScriptCommand::Kind::kWait);
  EXPECT_EQ(c[1].wait_ms, 1500);
  EXPECT_EQ(c[1].line, 4);
  // type takes the rest of the line as it is, '#' included.
  std::vector<Codes> typed;
  for (char ch : std::string("C:\\QEL #1")) typed.push_back({static_cast<std::uint8_t>(ch)});
  EXPECT_EQ(c[2].keys, typed);
  EXPECT_EQ(c[3].kind, ScriptCommand::Kind::kSnap);
  EXPECT_EQ(c[3].path, "shots/step 1.png");
  EXPECT_EQ(c[4].kind, ScriptCommand::Kind::kEject);
  // The drive letter is raised to upper case from the script's a:.
  EXPECT_EQ(c[4].drive, 'A');
  EXPECT_EQ(c[5].kind, ScriptCommand::Kind::kInsert);
  EXPECT_EQ(c[5].drive, 'B');
  EXPECT_EQ(c[5].medium, 2);
}

TEST(RunScript, MistakesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"key Enter\nkey Foo\n", "s.txt:2: unknown key 'Foo'"},
      {"press Enter\n", "s.txt:1: unknown command 'press'"},
      {"key\n", "s.txt:1: key needs a key name"},
      {"key Up x0\n", "s.txt:1: the repeat must be x1 to x10000, not 'x0'"},
      {"key Up 3\n", "s.txt:1: the repeat must be x1 to x10000, not '3'"},
      {"key Up x2 x3\n", "s.txt:1: key takes a name and an optional repeat xN"},
      {"\n\nwait -5\n", "s.txt:3: wait needs milliseconds, 0 to 86400000"},
      {"wait 1.5\n", "s.txt:1: wait needs milliseconds, 0 to 86400000"},
      {"wait\n", "s.txt:1: wait needs milliseconds, 0 to 86400000"},
      {"type\n", "s.txt:1: type needs the text to type"},
      {"snap   # nothing\n", "s.txt:1: snap needs a file name"},
      {"eject A\n", "s.txt:1: eject needs a drive, e.g. A:"},
      {"insert A:\n", "s.txt:1: insert needs a drive and a medium number, e.g. insert A: 2"},
      {"insert A: 0\n", "s.txt:1: the medium number must be 1 to 255, not '0'"},
  };
  for (const auto& c : cases) {
    auto p = parse_run_script(c.text, "s.txt");
    EXPECT_EQ(p.error, c.error) << c.text;
    // One bad line discards the good ones too: key Enter before key Foo is not kept.
    EXPECT_TRUE(p.script.commands.empty());
  }
}

// A script from elsewhere cannot make the run hold more keys than a bound, whether it repeats
// keys or types a long text; a script just within it is read whole.
TEST(RunScript, KeysInAllAreBoundedAtAMillion) {
  std::string repeats;
  for (int i = 0; i < 100; ++i) repeats += "key a x10000\n";
  auto full = parse_run_script(repeats, "s.txt");
  EXPECT_EQ(full.error, "");
  EXPECT_EQ(full.script.commands.size(), 100u);
  const char* kTooMany = "a run script may enter at most 1000000 keys in all";
  EXPECT_EQ(parse_run_script(repeats + "key b\n", "s.txt").error,
            std::string("s.txt:101: ") + kTooMany);
  // The bound counts over all commands: 1 + 999999 keys just fit, while 1 + 1000000 do not, though
  // the typed text alone would.
  EXPECT_EQ(parse_run_script("key a\ntype " + std::string(999999, 'x') + "\n", "s.txt").error, "");
  EXPECT_EQ(parse_run_script("key a\ntype " + std::string(1000000, 'x') + "\n", "s.txt").error,
            std::string("s.txt:2: ") + kTooMany);
}

TEST(RunScript, FileThatCannotBeReadIsNamed) {
  qtest::TempDir dir;
  auto missing = host::load_run_script(dir.file("none.txt"), "none.txt");
  // The test compares the start of the message and leaves open what follows it.
  EXPECT_EQ(missing.error.rfind("none.txt: cannot read the run script", 0), 0u) << missing.error;
  auto directory = host::load_run_script(dir.path().string(), "d");
  EXPECT_EQ(directory.error, "d: is a directory, not a run script");
  auto ok = host::load_run_script(dir.write("s.txt", "key Esc").string(), "s.txt");
  EXPECT_EQ(ok.error, "");
  ASSERT_EQ(ok.script.commands.size(), 1u);  // a last line without a line end counts
}

}  // namespace
