// SPDX-License-Identifier: GPL-2.0-or-later
// Names from outside in messages, and files that are not files: a name with an escape
// sequence and a newline is shown escaped on one line by every program, and a named pipe
// where a file is read is refused at once instead of blocking.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/temp_dir.h"

namespace {

// A name that would clear the screen and forge a second line if printed as it is.
const std::string kHostile = "a\x1b[2J\nforged: b";

std::string in_dir(const qtest::TempDir& dir, const std::string& command) {
  return "cd " + qtest::quoted(dir.str()) + " && HOME=" + qtest::quoted(dir.file("home")) +
         " XDG_DATA_HOME=" + qtest::quoted(dir.file("data")) +
         " XDG_CONFIG_HOME=" + qtest::quoted(dir.file("config")) +
         " DISPLAY= WAYLAND_DISPLAY= timeout 60 " + command;
}

TEST(HostileNames, EveryMessageShowsTheNameEscapedOnOneLine) {
  qtest::TempDir dir;
  dir.mkdir("empty");
  dir.mkdir(kHostile);  // a folder without the game
  dir.write("game/" + kHostile + ".DAT", "data");
  dir.write("game/QEL1.EXE", "MZ");
  const std::string exe = qtest::quoted(QUORVEX_EXE), n = qtest::quoted(kHostile);
  const std::string run =
      exe + " --headless --start " + qtest::quoted(qtest::demo_start_dir()) + " ";
  struct Case {
    std::string name, command;
  } cases[] = {
      {"--play, no such folder", exe + " --play " + qtest::quoted(kHostile + "x")},
      {"--play, no installation", exe + " --play " + n},
      {"qdiskset build, a game file", std::string(QDISKSET_EXE) + " build game out"},
      {"qdiskset build, the output", std::string(QDISKSET_EXE) + " build game " + n + "/out"},
      {"qdiskset verify", std::string(QDISKSET_EXE) + " verify " + n},
      {"a value the machine refuses", run + "--midi-device " + n},
      {"an option the command line does not know", exe + " " + qtest::quoted("--" + kHostile)},
      {"a tool's command line",
       std::string(QPCX_EXE) + " decode in out " + qtest::quoted("--" + kHostile)},
      {"--fm-bank", run + "--fm-bank " + n},
      {"--hd", run + "--hd " + qtest::quoted("C=" + kHostile + "x")},
      {"--screenshot", run + "--screenshot " + qtest::quoted(kHostile + "/x/end.png")},
      {"--write-config", exe + " --write-config " + qtest::quoted(kHostile + "/x/m.ini")},
      {"qpcx", std::string(QPCX_EXE) + " decode " + n + " out.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = qtest::run_command("(" + in_dir(dir, c.command) + " 2>&1 >/dev/null)");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("a\\x1B[2J\\x0Aforged: b"), std::string::npos) << r.output;
  }
}

TEST(HostileNames, ANamedPipeWhereAFileIsReadIsRefusedAtOnce) {
  qtest::TempDir dir;
  dir.mkdir("qel");
  ASSERT_EQ(::mkfifo(dir.file("qel/QEL1.EXE").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(dir.file("bank.op2").c_str(), 0644), 0);
  const std::string exe = qtest::quoted(QUORVEX_EXE);
  struct Case {
    std::string name, command, says;
  } cases[] = {
      {"--play", exe + " --play qel", "qel/QEL1.EXE: is not a regular file"},
      {"--play, through the launcher's check", exe + " --launcher '' --play qel",
       "qel/QEL1.EXE: is not a regular file"},
      {"--fm-bank",
       exe + " --headless --start " + qtest::quoted(qtest::demo_start_dir()) +
           " --fm-bank bank.op2",
       "bank.op2: is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = qtest::run_command(in_dir(dir, c.command));
    EXPECT_EQ(r.status, 2) << r.output;  // timeout's 124 when it blocked
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
}

}  // namespace
