// SPDX-License-Identifier: GPL-2.0-or-later
// A headless installation run at a terminal ends with a line of where it went and what it
// holds, counted as find(1) counts; run by a script (no terminal) its output stays empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/temp_dir.h"

namespace {

using qtest::run_command;

std::string q(const std::string& s) {
  return qtest::quoted(std::filesystem::path(s));
}

TEST(InstallSummary, AHeadlessInstallationAtATerminalSaysWhereAndHowMuch) {
  qtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "hd");
  // Installs into C:\QEL from the three floppies, then quits without the sound setup.
  dir.write("s.txt",
            "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ninsert A: 2\nkey Enter\n"
            "insert A: 3\nkey Enter\nkey Enter\nkey Down x2\nkey Enter\n");
  std::string run =
      "cd " + q(dir.str()) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + q(dir.file("home")) +
      " XDG_STATE_HOME=" + q(dir.file("state")) + " XDG_CONFIG_HOME=" + q(dir.file("config")) +
      " XDG_RUNTIME_DIR= " + q(QUORVEX_EXE) + " --headless --start " + q(qtest::demo_start_dir());
  for (const auto& arg : qtest::demo_media(dir.file("hd"))) run += " " + q(arg);
  run += " --script s.txt 2>/dev/null";
  // script(1) gives the run a terminal; what it prints is what the terminal showed.
  auto at_terminal = run_command("script -qec " + q(run) + " /dev/null");
  ASSERT_EQ(at_terminal.status, 0) << at_terminal.output;
  const std::string qel = dir.file("hd/QEL");
  auto counted = run_command("find " + q(qel) +
                             " -type f -printf '%s\\n' | awk '{n++; b+=$1} END {printf \"%d "
                             "files, %d bytes\", n, b}'");
  EXPECT_EQ(at_terminal.output,
            "quorvex-setup: installed into " + qel + ": " + counted.output + "\r\n");

  std::filesystem::remove_all(qel);
  auto piped = run_command("(" + run + ")");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output, "") << "no terminal, nothing on standard output";
  EXPECT_TRUE(std::filesystem::exists(qel + "/QEL.DAT"));
}

}  // namespace
