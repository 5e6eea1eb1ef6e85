// SPDX-License-Identifier: GPL-2.0-or-later
// Every tool's command line, read one way: --help lists every option and writes nothing,
// --version answers whatever else is missing, and a mistake is one line with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// One row per tool. The name does double duty: it must open the tool's version line and its error
// lines, so it has to match what the program prints about itself.
struct Tool {
  std::string name, exe;
  std::vector<std::string> help_lists;  // in the help of the tool or of its first subcommand
  // Kept per tool because qpcx shows the listed options under its encode subcommand, so its row
  // asks for "encode --help".
  std::string help_args;
};

const Tool kTools[] = {
    {"qglyph",
     QGLYPH_EXE,
     {"--out", "--texts", "--big5-font", "--big5-size", "--ascii-font", "--ascii-size", "--version",
      "Exit status"},
     "--help"},
    {"qpcx",
     QPCX_EXE,
     {"IN.png", "OUT.pcx", "--fixed", "--palette-from", "--dither", "--high-plane-first"},
     "encode --help"},
    {"qtunes", QTUNES_EXE, {"OUT_DIR", "--version", "Exit status"}, "--help"},
    {"qsbkdrv",
     QSBKDRV_EXE,
     {"MODEL", "DESCRIPTION", "OUT.DRV", "--driver-version", "--version", "Exit status"},
     "--help"},
    {"qtexts", QTEXTS_EXE, {"header", "chars", "--version", "Exit status"}, "--help"},
};

TEST(ToolCommandLines, HelpVersionAndMistakes) {
  for (const Tool& t : kTools) {
    qtest::TempDir dir;
    // Running from inside a fresh directory means a file written to a relative path lands there,
    // where the is_empty checks see it.
    std::string in_dir = "cd " + qtest::quoted(dir.path()) + " && " + qtest::quoted(t.exe) + " ";

    auto help = qtest::run_command(in_dir + t.help_args);
    EXPECT_EQ(help.status, 0) << t.name << ": " << help.output;
    for (const auto& item : t.help_lists)
      EXPECT_NE(help.output.find(item), std::string::npos) << t.name << " help: " << item;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << t.name << " --help wrote a file";

    // Required arguments are missing, and --version still answers.
    auto version = qtest::run_command(in_dir + "--version");
    EXPECT_EQ(version.status, 0) << t.name;
    // The whole output is compared, so one extra line or a missing newline fails.
    EXPECT_EQ(version.output, t.name + " " QUORVEX_VERSION "\n");

    // The empty string runs the tool with no arguments at all; the other pairs an unknown option
    // with three operands.
    for (const char* wrong : {"", "--no-such-option x y z"}) {
      auto r = qtest::run_command(in_dir + wrong);
      EXPECT_EQ(r.status, 2) << t.name << " " << wrong;
      auto lines = qtest::lines_of(r.output);
      // ASSERT rather than EXPECT, because lines[0] is read next; a failure here also ends the
      // loop for the remaining tools.
      ASSERT_EQ(lines.size(), 1u) << t.name << " " << wrong << ": " << r.output;
      EXPECT_EQ(lines[0].rfind(t.name + ": ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find("(see --help)"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << t.name << " wrote a file";
  }
}

// A number is range-checked, never wrapped or clamped into something else.
TEST(ToolCommandLines, NumbersOutOfTheirRangeAreRefused) {
  qtest::TempDir dir;
  // A valid Big5 character, so the size option is the only thing wrong with each run.
  dir.write("t.txt", "\xA4\x40\n");
  const std::string qglyph = qtest::quoted(QGLYPH_EXE) + " --texts " +
                             qtest::quoted(dir.file("t.txt")) + " --out " +
                             qtest::quoted(dir.file("out")) + " ";
  // 4294967312 is 2^32 + 16: cut to 32 bits it would become 16 and pass for an ordinary size.
  for (const char* args :
       {"--big5-size 0", "--big5-size -16", "--ascii-size 257", "--ascii-size 4294967312"}) {
    auto r = qtest::run_command(qglyph + args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    EXPECT_EQ(qtest::lines_of(r.output).size(), 1u) << args << ": " << r.output;
    // Takes the text before the space, so "--big5-size 0" gives "--big5-size", which the message
    // must name.
    std::string option(args, std::string(args).find(' '));
    EXPECT_NE(r.output.find(option), std::string::npos) << r.output;
    EXPECT_FALSE(dir.exists("out")) << args;
  }
}

TEST(ToolCommandLines, QsbkdrvChecksItsValues) {
  qtest::TempDir dir;
  std::string exe = qtest::quoted(QSBKDRV_EXE) + " ";
  std::string out = qtest::quoted(dir.path() / "X.DRV");
  struct {
    std::string args, says;
  } cases[] = {
      {"sb9 d " + out, "qsbkdrv: sb9: unknown card model"},
      {"sb2:A220 d " + out, "qsbkdrv: sb2:A220: MODEL takes no settings"},
      {"sb2 d " + out + " --driver-version 1.x", "qsbkdrv: --driver-version 1.x: expected X.YY"},
  };
  for (const auto& c : cases) {
    auto r = qtest::run_command(exe + c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    // Only the start is compared, leaving the tool free to add more after it.
    EXPECT_EQ(r.output.rfind(c.says, 0), 0u) << r.output;
  }
  // Must come before the good run below, which writes X.DRV into this same directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // The single quotes keep the description one shell argument despite its spaces.
  auto good = qtest::run_command(exe + "sb16 'Sound Blaster 16' " + out + " --driver-version 2.01");
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_GT(std::filesystem::file_size(dir.path() / "X.DRV"), 0u);
}

}  // namespace
