// SPDX-License-Identifier: GPL-2.0-or-later
// Machine files: --write-config saves a command line, --config (or the default file) gives
// the same run back, the command line wins over it, and a bad file is one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// An installation of the demo game from its three floppies, snapped along the way.
std::vector<std::string> installation_args(const std::string& hd) {
  // Both callers pass the same arguments except for the disk folder, so two runs can be compared
  // file by file without sharing a disk. The relative names are resolved in the folder run_quorvex
  // is given, which is where the test reads end.png back.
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

// The two inserts come in the order the images have in the --floppy list. done.png is snapped
// before the last keys, so it shows a screen from within the run, while --screenshot gives the one
// at its end.
constexpr const char* kInstall =
    "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ninsert A: 2\nkey Enter\n"
    "insert A: 3\nkey Enter\nsnap done.png\nkey Enter\nkey Down x2\nkey Enter\n";

// Three runs: one from the command line, one that only saves that command line, and one from the
// saved file. The first and the third must agree in messages, pictures and installed files.
TEST(MachineFile, AWrittenFileGivesTheSameRunAsItsCommandLine) {
  qtest::TempDir dir;
  dir.write("install.txt", kInstall);
  dir.mkdir("c1");
  dir.mkdir("c2");
  auto direct = qtest::run_quorvex(installation_args(dir.file("c1")), dir.str());
  ASSERT_EQ(direct.status, 0) << direct.err;
  // The pictures are held in memory and their files deleted, because the later runs use the same
  // names. Left in place, they would let a replay that wrote nothing pass.
  std::string done = dir.read("done.png"), end = dir.read("end.png");
  fs::remove(dir.path() / "done.png");
  fs::remove(dir.path() / "end.png");

  // A second, empty folder makes the replay install everything itself; over c1 it would find the
  // files of the first run.
  auto args = installation_args(dir.file("c2"));
  args.insert(args.end(), {"--write-config", "machine.ini"});
  auto written = qtest::run_quorvex(args, dir.str());
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "quorvex-setup: machine file written to machine.ini\n");
  EXPECT_FALSE(dir.exists("end.png")) << "writing the file does not run the machine";
  std::string ini = dir.read("machine.ini");
  EXPECT_NE(ini.find("floppy=\"A="), std::string::npos) << ini;
  EXPECT_NE(ini.find("headless=\"true\""), std::string::npos) << ini;
  // The script was given as the bare name install.txt, so finding the full path here shows that
  // saving resolved it.
  EXPECT_NE(ini.find("script=\"" + dir.file("install.txt") + "\""), std::string::npos)
      << "paths are saved absolute: " << ini;
  // Were this option saved as well, replaying the file would ask for another write and not for a
  // run.
  EXPECT_EQ(ini.find("write-config"), std::string::npos) << ini;

  auto replayed = qtest::run_quorvex({"--config", "machine.ini"}, dir.str());
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  // The whole text is compared, so the messages must not name the disk folder, which is c1 in one
  // run and c2 in the other.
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
  EXPECT_EQ(qtest::lines_of(r.err).at(0), "quorvex-setup: reading the options of " +
                                              dir.file("xdg/quorvex-setup/machine.ini") +
                                              " (--no-config reads none)");
  EXPECT_TRUE(dir.exists("given.png"));
  EXPECT_FALSE(dir.exists("from-file.png"));

  auto skipped = qtest::run_quorvex({"--no-config", "--script", "quit.txt"}, dir.str(), true, env);
  EXPECT_EQ(skipped.status, 2) << "--no-config: not headless, and there is no display";

  env = {"XDG_CONFIG_HOME=" + dir.file("nothing-here")};
  auto without = qtest::run_quorvex({"--script", "quit.txt"}, dir.str(), true, env);
  EXPECT_EQ(without.status, 2) << "no file: not headless, and there is no display";
}

TEST(MachineFile, ABadOrMissingFileIsOneLineWithStatus2) {
  qtest::TempDir dir;
  dir.write("typo.ini", "headles=true\n");
  dir.write("open.ini", "headless=true\nhd=\"C=/x\n");
  dir.write("demo.ini", "demo=true\n");
  // With its newline this is 9001 bytes, over the limit of 8192.
  dir.write("large.ini", std::string(9000, ';') + "\n");
  struct Case {
    std::vector<std::string> args;
    // Matched anywhere in the message, so a case may leave out the program's name or a long
    // temporary path.
    std::string says;  // part of the line
  } cases[] = {
      {{"--config", "typo.ini"}, "quorvex-setup: typo.ini: unknown option 'headles'"},
      {{"--config", "absent.ini"}, "quorvex-setup: absent.ini: cannot be read: No such file"},
      {{"--config", "open.ini"}, "open.ini: line 2: the value has no closing \""},
      {{"--config", "demo.ini"}, "demo.ini: --demo cannot be given in a machine file"},
      {{"--config", "large.ini"}, "large.ini: is larger than a machine file (at most 8192 bytes)"},
      {{"--config", "/dev/zero"}, "/dev/zero: is not a regular file"},
      {{"--config", "."}, ".: is not a regular file"},
      {{"--demo", "--config", "typo.ini"}, "--demo runs its own machine and reads no machine file"},
      {{"--headless", "--write-config", dir.file("no/such/dir/m.ini")}, "m.ini: cannot be written"},
  };
  for (const auto& c : cases) {
    auto r = qtest::run_quorvex(c.args, dir.str());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The substring alone would still match if more text followed; the count holds the program to
    // a single line.
    EXPECT_EQ(qtest::lines_of(r.err).size(), 1u) << r.err;
  }
}

// Values of any bytes but NUL, given as --name=VALUE: the file written holds one line for
// each, and reading it to write it again gives the same file, so nothing a value holds can
// become an option of its own or be cut. The values name folders and files that are there,
// as a run needs them.
TEST(MachineFile, WhatIsWrittenIsReadBackExactly) {
  qtest::TempDir dir;
  std::mt19937 random(2);
  std::uniform_int_distribution<int> byte(1, 255), length(1, 20);
  for (int round = 0; round < 12; ++round) {
    // A name of any bytes a file name can hold (a comma would end a drive's medium).
    std::string name = round == 0 ? "x\nlauncher=/bin/false\n;y\r\\\"'" : "";
    for (int k = length(random); round > 1 && k > 0; --k) {
      char c = static_cast<char>(byte(random));
      name += c == '/' || c == ',' ? '_' : c;
    }
    std::vector<std::string> args;
    if (round == 1) {
      // An empty value can only be given as an argument of its own.
      for (const char* option : {"--soundfont", "--launcher", "--sound-card", "--script"})
        args.insert(args.end(), {option, ""});
    } else {
      fs::path folder = dir.mkdir("r" + std::to_string(round) + "-" + name);
      dir.write((folder / "font.sf2").string(), "");
      dir.write((folder / "keys.txt").string(), "key Esc\n");
      args = {"--soundfont=" + (folder / "font.sf2").string(),
              "--launcher=" + name,
              "--sound-card=sb16:A240,I7",
              "--floppy=A=" + folder.string(),
              "--hd=C=" + folder.string(),
              "--script=" + (folder / "keys.txt").string()};
    }
    args.insert(args.end(), {"--headless", "--write-config", "f.ini"});
    auto first = qtest::run_quorvex(args, dir.str());
    ASSERT_EQ(first.status, 0) << first.err;
    std::string f = dir.read("f.ini");
    EXPECT_EQ(qtest::lines_of(f).size(), args.size() - 2 - (round == 1 ? 4 : 0) + 1) << f;
    EXPECT_EQ(f.find("\nlauncher=\"/bin/false"), std::string::npos) << f;
    auto second = qtest::run_quorvex({"--config", "f.ini", "--write-config", "g.ini"}, dir.str());
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(dir.read("g.ini"), f) << "round " << round;
  }
}

// Files the version before our own machine-file lines wrote with --write-config (CLI11's
// lines, a backslash inside quotes standing for itself): read as they were written, so
// writing them again escapes each backslash.
TEST(MachineFile, AnOlderVersionsFilesAreReadAsWritten) {
  qtest::TempDir dir;
  const fs::path old = fs::path(QUORVEX_SOURCE_DIR) / "tests" / "data" / "old-machine-files";
  dir.mkdir("D:\\games\\c");
  dir.write("keys\\run.txt", "key Esc\n");
  struct Case {
    const char* file;
    std::string written;  // after the format line
  } cases[] = {
      {"launcher-backslash.ini", "launcher=\"a\\\\b\"\n"},
      {"escapes.ini",
       "hd=\"C=" + dir.file("D:\\\\games\\\\c") + ",free=5M\"\nlauncher=\"run\\\\x41\"\n"},
      {"list-quote.ini", "launcher=\"say \\\"hi\\\"\\\\\"\n"},
      {"flags.ini", "headless=\"true\"\nscript=\"" + dir.file("keys\\\\run.txt") +
                        "\"\nsound-card=\"sb16:A220\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = qtest::run_quorvex({"--config", (old / c.file).string(), "--floppy", "A=" + dir.str(),
                                 "--write-config", "new.ini"},
                                dir.str());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = qtest::lines_of(dir.read("new.ini"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("# quorvex-setup machine file 2", 0), 0u) << lines[0];
    std::string rest;
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (lines[i].rfind("floppy=", 0) != 0) rest += lines[i] + "\n";
    EXPECT_EQ(rest, c.written);
  }
}

// A value a run refuses is refused by --write-config too, and no file is written.
TEST(MachineFile, AValueARunRefusesIsNotWritten) {
  qtest::TempDir dir;
  dir.write("bad.txt", "press Enter\n");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--hd", "C=" + dir.str() + ",free=17179869184G"}, "free= takes a size"},
      {{"--hd", "C=" + dir.file("absent")}, "directory not found"},
      {{"--floppy", "Q=" + dir.str()}, "the drive must be A or B"},
      {{"--floppy-type", "A=2.88M"}, "the type must be"},
      {{"--sound-card", "sb32"}, "--sound-card sb32"},
      {{"--midi-device", "gus"}, "fm or soundfont"},
      {{"--soundfont", dir.file("absent.sf2")}, "no such file"},
      {{"--start", dir.file("absent")}, "no such folder"},
      {{"--script", "bad.txt"}, "bad.txt:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto args = c.args;
    args.insert(args.end(), {"--write-config", "m.ini"});
    auto r = qtest::run_quorvex(args, dir.str());
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(qtest::lines_of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no machine file written"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("m.ini"));
  }
}

// The desktop's --demo beside a machine file that names the user's own disk: the demo
// installs into its own hard disk and leaves the user's folder as it was.
TEST(MachineFile, TheDemoMachineReadsNone) {
  qtest::TempDir dir;
  dir.write("mine/QEL/SAVE.DAT", "the user's game");
  dir.write("xdg/quorvex-setup/machine.ini",
            "hd=\"C=" + dir.file("mine") + "\"\nlauncher=\"/bin/false\"\n");
  auto r = qtest::run_quorvex(
      {"--demo"}, dir.str(), true,
      {"XDG_CONFIG_HOME=" + dir.file("xdg"), "XDG_DATA_HOME=" + dir.file("data")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("mine/QEL/SAVE.DAT"), "the user's game");
  // SAVE.DAT is the one entry put there, so a count of 1 shows that nothing was installed beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "mine" / "QEL"), {}), 1);
  EXPECT_TRUE(dir.exists("data/quorvex-setup/demo/hd/QEL/CONFIG.INI"));
}

}  // namespace
