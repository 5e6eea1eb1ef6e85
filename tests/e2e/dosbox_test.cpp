// SPDX-License-Identifier: GPL-2.0-or-later
// From the setup to the game in Debian's dosbox: a tiny DOS program of ours is installed as
// the game, the sound setup sets a card, quitting starts DOSBox, and the environment DOSBox
// gave the game shows the card that was chosen. Also the other launchers' environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

// Installs from the three disks into C: at the path the path keys give (\QEL as it stands)
// and acknowledges the end of the copy.
constexpr const char* kChooseDrives = "key Enter\nkey Enter\nkey Enter\n";
constexpr const char* kCopy =
    "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\nkey Enter\n";
// Leaves the sound setup (its third entry), then quits the program.
constexpr const char* kLeave = "key Down x2\nkey Enter\nkey Down x2\nkey Enter\n";

// The NAME=VALUE strings of a DOS environment block, up to its empty string.
std::vector<std::string> environment_block(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> out;
  std::string cur;
  for (auto b : bytes) {
    if (b != 0) {
      cur += static_cast<char>(b);
      continue;
    }
    if (cur.empty()) break;
    out.push_back(cur);
    cur.clear();
  }
  return out;
}

std::string variable(const std::vector<std::string>& env, const std::string& name) {
  for (const auto& e : env)
    if (e.rfind(name + "=", 0) == 0) return e.substr(name.size() + 1);
  return "(none)";
}

bool dosbox_installed() {
  return run_command("command -v dosbox >/dev/null").status == 0;
}

class GameStart : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "hd");
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "run");
    fs::copy_file(fs::path(QUORVEX_SOURCE_DIR) / "tests" / "data" / "ENVDUMP.EXE",
                  dir / "game" / "QEL1.EXE");
    write_file(dir / "game" / "README.TXT", std::string("a game of ours\n"));
    auto r = run_command(std::string(QDISKSET_EXE) + " build " + quoted(dir / "game") + " " +
                         quoted(dir / "set"));
    ASSERT_EQ(r.status, 0) << r.output;
  }

  ProgramRun run(const std::string& sound_keys, const std::string& launcher,
                 const fs::path& hd = {}, const std::string& path_keys = "key Enter\n",
                 const fs::path& runtime_dir = {}) {
    write_file(dir / "script.txt", std::string(kChooseDrives) + path_keys + kCopy +
                                       "key Down\nkey Enter\n" + sound_keys + kLeave);
    std::string set = (dir / "set").string();
    return run_quorvex(
        {"--headless", "--start", demo_start_dir(), "--floppy",
         "A=" + set + "/disk1," + set + "/disk2," + set + "/disk3", "--hd",
         "C=" + (hd.empty() ? dir / "hd" : hd).string() + ",free=100M", "--launcher", launcher,
         "--script", "script.txt"},
        dir.path().string(), false,
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + (dir / "home").string(),
         "XDG_RUNTIME_DIR=" + (runtime_dir.empty() ? dir / "run" : runtime_dir).string()});
  }

  // quorvex-setup --play with these arguments and PATH.
  ProgramRun play(std::vector<std::string> args, const std::string& path) {
    args.insert(args.begin(), "--play");
    return run_quorvex(
        args, dir.path().string(), false,
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + (dir / "home").string(),
         "XDG_RUNTIME_DIR=" + (dir / "run").string(), "PATH=" + path});
  }

  void empty_hard_disk() {
    fs::remove_all(dir / "hd");
    fs::create_directories(dir / "hd");
  }

  std::vector<std::string> game_environment() {
    return environment_block(read_file(dir / "hd" / "QEL" / "ENV.TXT"));
  }

  ScratchDir dir{"dosbox"};
};

struct CardCase {
  const char* name;
  const char* keys;        // from the sound setup's menu
  const char* config_ini;  // what the sound setup wrote
  const char* blaster;     // what DOSBox gave the game
};

TEST_F(GameStart, DosboxRunsTheGameWithTheCardTheSetupChose) {
  if (!dosbox_installed()) FAIL() << "dosbox is not installed (apt install dosbox)";
  const CardCase cases[] = {
      {"Sound Blaster 16 at 220h, interrupt 5, DMA 1",
       "key Enter\nkey Down x3\nkey Enter\nkey Up\nkey Enter\nkey Up\nkey Enter\nkey Enter\n",
       "DRIVE=CTMIDI16.DRV\r\nSOUND=A220 I5 D1 P330 H5 T3 \r\n", "A220 I5 D1 H5 T6"},
      {"Sound Blaster Pro at 240h, interrupt 11, DMA 0",
       "key Enter\nkey Down\nkey Enter\nkey Down\nkey Enter\nkey Down x2\nkey Enter\n"
       "key Up\nkey Enter\n",
       "DRIVE=CTMIDIP.DRV\r\nSOUND=A240 I11 D0 \r\n", "A240 I11 D0 T2"},
      {"no card", "key Enter\nkey Up\nkey Enter\n", "DRIVE=NO\r\nSOUND=\r\n", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    empty_hard_disk();
    auto r = run(c.keys, "dosbox");
    ASSERT_EQ(r.status, 0) << r.err;
    auto ini = read_file(dir / "hd" / "QEL" / "CONFIG.INI");
    EXPECT_EQ(std::string(ini.begin(), ini.end()), c.config_ini);
    auto env = game_environment();
    EXPECT_EQ(variable(env, "BLASTER"), c.blaster);
    EXPECT_EQ(variable(env, "COMSPEC"), "Z:\\COMMAND.COM") << "the game ran inside DOSBox";
    // The game's folder holds what was installed, its settings and what the game wrote.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "hd" / "QEL"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CONFIG.INI", "ENV.TXT", "QEL1.EXE", "README.TXT"}));
  }
  int confs = 0;
  for (const auto& e : fs::directory_iterator(dir / "run" / "quorvex-setup"))
    confs += e.path().extension() == ".conf";
  EXPECT_EQ(confs, 1) << "one configuration for the one installation, rewritten";
}

// Debian's DOSBox aborts on a mounted path of 239 bytes or more, and cannot enter a folder
// whose Big5 name the host keeps in UTF-8: the game runs in DOSBox all the same.
TEST_F(GameStart, DosboxRunsTheGameFromALongOrBig5Path) {
  if (!dosbox_installed()) FAIL() << "dosbox is not installed (apt install dosbox)";
  const fs::path long_root = dir / std::string(150, 'r') / std::string(150, 's');
  struct Case {
    const char* name;
    fs::path hd;
    std::string path_keys;
    fs::path game;
  } cases[] = {
      {"a hard disk of more than 300 bytes", long_root, "key Enter\n", long_root / "QEL"},
      {"a Big5 installation directory", dir / "hd",
       "key Backspace x3\ntype \xB9\x43\xC0\xB8\nkey Enter\n", dir / "hd" / "遊戲"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    empty_hard_disk();
    fs::create_directories(c.hd);
    auto r = run("key Enter\nkey Up\nkey Enter\n", "dosbox", c.hd, c.path_keys);
    ASSERT_EQ(r.status, 0) << r.err;
    auto env = environment_block(read_file(c.game / "ENV.TXT"));
    EXPECT_EQ(variable(env, "COMSPEC"), "Z:\\COMMAND.COM") << "the game ran inside DOSBox";
  }
}

// The launcher is given by a relative path: it is found from where the program started, not
// from the game's folder the hand-over runs it in.
TEST_F(GameStart, OtherLaunchersGetTheGameFileAndTheCardInTheEnvironment) {
  write_file(dir / "launch.sh",
             "#!/bin/sh\n{ pwd; echo \"$@\"; echo \"$QUORVEX_GAME\";"
             " echo \"$QUORVEX_BLASTER\"; echo \"$QUORVEX_SBTYPE\"; } > " +
                 quoted(dir / "launched.txt") + "\n");
  fs::permissions(dir / "launch.sh", fs::perms::owner_all);
  auto r =
      run("key Enter\nkey Down x3\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n", "./launch.sh");
  ASSERT_EQ(r.status, 0) << r.err;
  auto text = read_file(dir / "launched.txt");
  fs::path qel = dir / "hd" / "QEL";
  EXPECT_EQ(lines_of(std::string(text.begin(), text.end())),
            (std::vector<std::string>{qel.string(), "QEL1.EXE", (qel / "QEL1.EXE").string(),
                                      "A240 I7 D1 P330 H5 T3", "sb16"}));
}

// Without a display a DOSBox runs in the terminal and waits there for ever: a headless run
// that was given no launcher starts none, not even the DOSBox on PATH, and says how to play.
TEST_F(GameStart, AHeadlessRunWithoutALauncherStartsNoneAndSaysHowToPlay) {
  fs::create_directories(dir / "bin");
  write_file(dir / "bin" / "dosbox",
             "#!/bin/sh\ntouch " + quoted(dir / "dosbox-ran") + "\nexec sleep 600\n");
  fs::permissions(dir / "bin" / "dosbox", fs::perms::owner_all);
  write_file(dir / "script.txt",
             std::string(kChooseDrives) + "key Enter\n" + kCopy + "key Down x2\nkey Enter\n");
  std::string set = (dir / "set").string();
  auto r =
      run_quorvex({"--headless", "--start", demo_start_dir(), "--floppy",
                   "A=" + set + "/disk1," + set + "/disk2," + set + "/disk3", "--hd",
                   "C=" + (dir / "hd").string() + ",free=100M", "--script", "script.txt"},
                  dir.path().string(), false,
                  {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
                   "PATH=" + (dir / "bin").string() + ":" + std::getenv("PATH")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.err).back(),
            "quorvex-setup: a headless run starts no game; play it with: quorvex-setup --play " +
                (dir / "hd" / "QEL").string());
  EXPECT_FALSE(fs::exists(dir / "dosbox-ran"));
}

// An installation cut short (here its run script ends at the second disk's prompt, as a kill
// would end it) is known to --play, which refuses it; installing again over it mends it.
TEST_F(GameStart, PlayRefusesAnInstallationThatDidNotFinish) {
  write_file(dir / "script.txt", std::string(kChooseDrives) + "key Enter\nkey Enter\n");
  std::string set = (dir / "set").string();
  auto cut = run_quorvex({"--headless", "--start", demo_start_dir(), "--floppy",
                          "A=" + set + "/disk1," + set + "/disk2," + set + "/disk3", "--hd",
                          "C=" + (dir / "hd").string() + ",free=100M", "--script", "script.txt"},
                         dir.path().string(), false, {"HOME=" + (dir / "home").string()});
  ASSERT_EQ(cut.status, 4) << cut.err;
  ASSERT_TRUE(fs::exists(dir / "hd" / "QEL" / "QEL1.EXE"));
  auto refused = play({"hd/QEL"}, std::getenv("PATH"));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(lines_of(refused.err),
            std::vector<std::string>{"quorvex-setup: " + (dir / "hd" / "QEL").string() +
                                     ": the installation there did not finish (it was cut short "
                                     "while copying); install the game into it again before "
                                     "playing"});

  // Installed again over it (Y at the overwrite question), it plays.
  auto again = run("key Enter\nkey Up\nkey Enter\n", "true", {}, "key Enter\nkey Y\n");
  ASSERT_EQ(again.status, 0) << again.err;
  auto played = play({"hd/QEL", "--launcher", "true"}, std::getenv("PATH"));
  EXPECT_EQ(played.status, 0) << played.err;
}

// The desktop's Play is --play alone: the last installation played or made, kept in the
// state folder with its launcher; before any, one line saying what to do.
TEST_F(GameStart, PlayAloneStartsTheLastInstallationWithItsLauncher) {
  const std::string path = (dir / "home").string();  // no DOSBox
  auto none = play({}, path);
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(lines_of(none.err),
            std::vector<std::string>{
                "quorvex-setup: --play: no installation yet to play: install the game first "
                "(quorvex-setup --demo for the demo), or give its folder (--play DIR) or the disk "
                "it is on (--hd C=DIR)"});
  fs::create_directories(dir / "hd" / "QEL");
  fs::copy_file(dir / "game" / "QEL1.EXE", dir / "hd" / "QEL" / "QEL1.EXE");
  write_file(dir / "launch.sh", "#!/bin/sh\npwd > " + quoted(dir / "launched.txt") + "\n");
  fs::permissions(dir / "launch.sh", fs::perms::owner_all);
  ASSERT_EQ(play({"hd/QEL", "--launcher", "./launch.sh"}, path).status, 0);
  EXPECT_TRUE(
      fs::exists(fs::path(std::getenv("XDG_STATE_HOME")) / "quorvex-setup" / "last-installation"));
  fs::remove(dir / "launched.txt");
  auto again = play({}, path);
  EXPECT_EQ(again.status, 0) << again.err;
  auto text = read_file(dir / "launched.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()), (dir / "hd" / "QEL").string() + "\n");
  // Given C:'s folder, --play looks for the installation in its QEL.
  fs::remove(dir / "launched.txt");
  ASSERT_EQ(play({"hd", "--launcher", "./launch.sh"}, path).status, 0);
  text = read_file(dir / "launched.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()), (dir / "hd" / "QEL").string() + "\n");
}

TEST_F(GameStart, AHandOverThatCannotStartTheDosGameSaysWhatToDo) {
  // Our folder in a runtime directory with a control character in its name, and one that
  // others may write in: the line names that folder, not the game's path.
  const fs::path odd = dir / "run\x1b[2J";
  fs::create_directories(dir / "open" / "quorvex-setup");
  fs::permissions(dir / "open" / "quorvex-setup", fs::perms::all);
  const std::string open_folder = (dir / "open" / "quorvex-setup").string();
  struct Case {
    std::string launcher;
    fs::path runtime_dir;
    std::string advice;
  } cases[] = {
      {"", {}, "QEL1.EXE: Permission denied; it is a DOS program: try --launcher dosbox"},
      {"/nonexistent/dosbox",
       {},
       "dosbox: No such file or directory (on Debian: apt install dosbox)"},
      {"dosbox", odd,
       "the folder for our files, " + (dir / "run").string() +
           "\\x1B[2J/quorvex-setup (from XDG_RUNTIME_DIR), holds a control character"},
      {"dosbox", dir / "open",
       open_folder + ": group or others may write in it (chmod 700 " + open_folder + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launcher);
    empty_hard_disk();
    if (!c.runtime_dir.empty()) fs::create_directories(c.runtime_dir);
    auto r = run("key Enter\nkey Up\nkey Enter\n", c.launcher, {}, "key Enter\n", c.runtime_dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("quorvex-setup: cannot start the game: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.advice), std::string::npos) << r.err;
  }
}

// A user who installed yesterday starts the game today: --play finds the installation of an
// earlier run (by its folder, or as QEL on the --hd disk) and DOSBox, found on PATH without
// --launcher, is given the card from its config.ini.
TEST_F(GameStart, PlayStartsAnEarlierInstallationInTheDosboxFoundOnPath) {
  if (!dosbox_installed()) FAIL() << "dosbox is not installed (apt install dosbox)";
  auto installed =
      run("key Enter\nkey Down\nkey Enter\nkey Down\nkey Enter\nkey Down x2\n"
          "key Enter\nkey Up\nkey Enter\n",
          "true");
  ASSERT_EQ(installed.status, 0) << installed.err;
  ASSERT_FALSE(fs::exists(dir / "hd" / "QEL" / "ENV.TXT")) << "the setup itself started nothing";
  std::string path = std::getenv("PATH");
  const std::vector<std::string> ways[] = {{"hd/QEL"}, {"--hd", "C=hd,free=100M"}};
  for (const auto& args : ways) {
    SCOPED_TRACE(args[0]);
    fs::remove(dir / "hd" / "QEL" / "ENV.TXT");
    auto r = play(args, path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("quorvex-setup: the game starts in dosbox, found on PATH"),
              std::string::npos)
        << r.err;
    auto env = game_environment();
    EXPECT_EQ(variable(env, "BLASTER"), "A240 I11 D0 T2");
    EXPECT_EQ(variable(env, "COMSPEC"), "Z:\\COMMAND.COM") << "the game ran inside DOSBox";
  }
}

// Without a DOSBox on PATH the game's own file is run, and the line says so; --launcher ""
// asks for that even with a DOSBox there. A folder without the game is refused at once.
TEST_F(GameStart, PlayWithoutDosboxRunsTheGameFileAndRefusesAFolderWithoutTheGame) {
  fs::create_directories(dir / "hd" / "QEL");
  fs::copy_file(dir / "game" / "QEL1.EXE", dir / "hd" / "QEL" / "QEL1.EXE");
  auto bare = play({"hd/QEL"}, (dir / "home").string());
  EXPECT_EQ(bare.status, 255);
  EXPECT_EQ(lines_of(bare.err).front(),
            "quorvex-setup: no DOSBox on PATH (dosbox-staging, dosbox-x, dosbox): the game's own "
            "file is run (--launcher chooses a launcher)");
  EXPECT_NE(bare.err.find("it is a DOS program and no DOSBox is installed (on Debian: apt "
                          "install dosbox)"),
            std::string::npos)
      << bare.err;
  auto chosen = play({"hd/QEL", "--launcher", ""}, std::getenv("PATH"));
  EXPECT_EQ(chosen.status, 255);
  EXPECT_EQ(chosen.err.find("found on PATH"), std::string::npos) << chosen.err;

  // A game file that is a program of this computer (the demo's game) needs no DOSBox, even
  // with one on PATH: it is run itself.
  fs::create_directories(dir / "hd" / "HOSTGAME");
  {
    std::ofstream script(dir / "hd" / "HOSTGAME" / "QEL1.EXE");
    script << "#!/bin/sh\necho ran >ran.txt\n";
  }
  fs::permissions(dir / "hd" / "HOSTGAME" / "QEL1.EXE", fs::perms::owner_all);
  auto host_game = play({"hd/HOSTGAME"}, std::getenv("PATH"));
  EXPECT_EQ(host_game.status, 0) << host_game.err;
  EXPECT_EQ(lines_of(host_game.err).front(),
            "quorvex-setup: the game's file is no DOS program: it is run itself (--launcher "
            "chooses a launcher)");
  EXPECT_TRUE(fs::exists(dir / "hd" / "HOSTGAME" / "ran.txt"));

  auto none = play({"home"}, std::getenv("PATH"));
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(lines_of(none.err),
            std::vector<std::string>{"quorvex-setup: --play home: no installation of the game "
                                     "there (no qel1.exe); give the folder the setup installed "
                                     "into, e.g. --play /path/to/c/QEL"});
}

}  // namespace
