// SPDX-License-Identifier: GPL-2.0-or-later
// Ending the program from every dialogue gives the same status in every build: under the
// sanitizers nothing the dialogues held may be left to the leak checker (it would make the
// status 1).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string kInstall =
    "key Enter x4\nkey Enter\ninsert A: 2\nkey Enter\ninsert A: 3\n"
    "key Enter\nkey Enter\n";  // back at the menu, installed
const std::string kToCard = "key Down\nkey Enter\nkey Enter\n";

TEST(WaysOut, EndingInEachDialogueGivesItsStatusAndLeavesNothingHeld) {
  std::string floppies = std::string(QUORVEX_BINARY_DIR) + "/demo/floppies/";
  struct Case {
    const char* where;
    std::string script;
    int status;
    std::vector<std::string> extra;
    const char* says = nullptr;  // part of standard error
  } cases[] = {
      {"main menu", "# nothing\n", 4, {}},
      {"source drive picker", "key Enter\n", 4, {}},
      {"target disk picker", "key Enter x2\n", 4, {}},
      {"path editor", "key Enter x3\n", 4, {}},
      {"disk prompt", "key Enter x4\n", 4, {}},
      {"disk-error dialogue, waiting", "key Enter x4\neject A:\nkey Enter\n", 4, {}},
      {"disk-error dialogue, N",
       "key Enter x4\neject A:\nkey Enter\nkey N\n",
       3,
       {},
       "quorvex-setup: the installation did not finish"},
      {"second disk prompt", "key Enter x4\nkey Enter\n", 4, {}},
      {"not installed yet", "key Down\nkey Enter\n", 4, {}},
      {"sound setup", kInstall + "key Down\nkey Enter\n", 4, {}},
      {"card settings", kInstall + kToCard, 4, {}},
      {"tune list", kInstall + kToCard + "key Enter x4\nkey Down\nkey Enter\n", 4, {}},
      {"music test",
       kInstall + kToCard + "key Enter x4\nkey Down\nkey Enter\nkey Enter\nwait 3000\n",
       4,
       {}},
      {"quit", "key Down x2\nkey Enter\n", 0, {}},
      {"hand-over that fails",
       kInstall + "key Down x2\nkey Enter\n",
       255,
       {"--launcher", "/nonexistent/quorvex-launcher"}},
  };
  for (const auto& c : cases) {
    qtest::TempDir dir;
    dir.mkdir("hd");
    dir.write("s.txt", c.script);
    std::vector<std::string> args = {
        "--headless",
        "--start",
        qtest::demo_start_dir(),
        "--floppy",
        "A=" + floppies + "disk1.img," + floppies + "disk2.img," + floppies + "disk3.img",
        "--hd",
        "C=" + dir.file("hd"),
        "--script",
        "s.txt"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto run = qtest::run_quorvex(args, dir.str(), true);
    EXPECT_EQ(run.status, c.status) << c.where << "\n" << run.err;
    if (c.says) {
      EXPECT_NE(run.err.find(c.says), std::string::npos) << c.where << "\n" << run.err;
    }
  }
  // Glyph files that cannot be loaded end the program through exit().
  qtest::TempDir empty;
  auto run = qtest::run_quorvex({"--headless", "--start", empty.str()}, empty.str(), true);
  EXPECT_EQ(run.status, 2) << run.err;
}

// Commands the program never reached are named by the line of the first of them, so a user
// who wrote too much (or a program that quit early) is told; comments are not commands.
TEST(WaysOut, AScriptLeftOverWhenTheProgramEndsIsNamedByItsFirstUnusedLine) {
  qtest::TempDir dir;
  dir.write("s.txt", "key Down x2\nkey Enter\n# the program has ended here\nkey Enter\nwait 100\n");
  std::vector<std::string> args = {"--headless", "--start", qtest::demo_start_dir(), "--script",
                                   "s.txt"};
  for (const auto& a : qtest::demo_media(dir.str())) args.push_back(a);
  auto run = qtest::run_quorvex(args, dir.str(), true);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(qtest::lines_of(run.err),
            std::vector<std::string>{
                "quorvex-setup: note: s.txt: the commands from line 4 on were not used"});
}

}  // namespace
