// SPDX-License-Identifier: GPL-2.0-or-later
// Machine files: --write-config saves a command line, --config (or the default file) gives
// the same run back, the command line wins over it, and a bad file is one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// An installation of the demo game from its three floppies, snapped along the way.
std::vector<std::string> installation_args(const std::string& hd) {
  fs::path f = fs::path(QUORVEX_BINARY_DIR) / "demo" / "floppies";
  return {"--headless",
          "--start",
          qtest::demo_start_dir(),
          "--floppy",
          "A=" + (f / "disk1.img").string() + "," + (f / "disk2.img").string() + "," +
              (f / "disk3.img").string(),
          "--floppy-type",
          "A=1.44M",
          "--hd",
          "C=" + hd + ",free=50M",
          "--script",
          "install.txt",
          "--screenshot",
          "end.png",
          "--launcher",
          "/bin/true"};
}

constexpr const char* kInstall =
    "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ninsert A: 2\nkey Enter\n"
    "insert A: 3\nkey Enter\nsnap done.png\nkey Enter\nkey Down x2\nkey Enter\n";

TEST(MachineFile, AWrittenFileGivesTheSameRunAsItsCommandLine) {
  qtest::TempDir dir;
  dir.write("install.txt", kInstall);
  dir.mkdir("c1");
  dir.mkdir("c2");
  auto direct = qtest::run_quorvex(installation_args(dir.file("c1")), dir.str());
  ASSERT_EQ(direct.status, 0) << direct.err;
  std::string done = dir.read("done.png"), end = dir.read("end.png");
  fs::remove(dir.path() / "done.png");
  fs::remove(dir.path() / "end.png");

  auto args = installation_args(dir.file("c2"));
  args.insert(args.end(), {"--write-config", "machine.ini"});
  auto written = qtest::run_quorvex(args, dir.str());
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "quorvex-setup: machine file written to machine.ini\n");
  EXPECT_FALSE(dir.exists("end.png")) << "writing the file does not run the machine";
  std::string ini = dir.read("machine.ini");
  EXPECT_NE(ini.find("floppy=\"A="), std::string::npos) << ini;
  EXPECT_NE(ini.find("headless=true"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("write-config"), std::string::npos) << ini;

  auto replayed = qtest::run_quorvex({"--config", "machine.ini"}, dir.str());
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.err, direct.err);
  EXPECT_EQ(dir.read("done.png"), done);
  EXPECT_EQ(dir.read("end.png"), end);
  for (const char* name : {"QEL/QEL1.EXE", "QEL/CONFIG.INI", "QEL/QEL1.MID"})
    EXPECT_EQ(dir.read(std::string("c2/") + name), dir.read(std::string("c1/") + name)) << name;
}

TEST(MachineFile, TheDefaultFileIsReadWhenItExistsAndTheCommandLineWins) {
  qtest::TempDir dir;
  dir.write("xdg/quorvex-setup/machine.ini",
            "headless=true\nstart=" + qtest::demo_start_dir() + "\nscreenshot=from-file.png\n");
  dir.write("quit.txt", "key Down x2\nkey Enter\n");
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.file("xdg")};
  auto r = qtest::run_quorvex({"--script", "quit.txt", "--screenshot", "given.png"}, dir.str(),
                              false, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.exists("given.png"));
  EXPECT_FALSE(dir.exists("from-file.png"));

  env = {"XDG_CONFIG_HOME=" + dir.file("nothing-here")};
  auto without = qtest::run_quorvex({"--script", "quit.txt"}, dir.str(), true, env);
  EXPECT_EQ(without.status, 2) << "no file: not headless, and there is no display";
}

TEST(MachineFile, ABadOrMissingFileIsOneLineWithStatus2) {
  qtest::TempDir dir;
  dir.write("typo.ini", "headles=true\n");
  struct Case {
    std::vector<std::string> args;
    std::string says;  // part of the line
  } cases[] = {
      {{"--config", "typo.ini"}, "quorvex-setup: typo.ini: unknown option 'headles'"},
      {{"--config", "absent.ini"}, "quorvex-setup: absent.ini was not readable"},
      {{"--headless", "--write-config", dir.file("no/such/dir/m.ini")}, "m.ini: cannot be written"},
  };
  for (const auto& c : cases) {
    auto r = qtest::run_quorvex(c.args, dir.str());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(qtest::lines_of(r.err).size(), 1u) << r.err;
  }
}

}  // namespace
