// SPDX-License-Identifier: GPL-2.0-or-later
// The card read back from the game's config.ini, and the DOSBox configuration made from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/game/dosbox_config.h"
#include "host/game/dosbox_mount.h"
#include "host/game/game_sound.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::game::game_sound_from_text;

// Settings text becomes a sound description, a game description carries it on, and dosbox_config
// turns that into configuration text, compared here as a string. Further cases check how a DOSBox
// program is recognised and called, and which folder is mounted as C:. DOSBox itself is not run,
// and only the mount cases touch the disk, to look at symbolic links. An empty problem, note or
// error means there is nothing to report.
TEST(GameSound, EachSettingsFileGivesDosboxsCardOrNoneWithAReason) {
  struct Case {
    const char* text;
    const char* sbtype;
    const char* blaster;
    // Tells the two kinds of none apart: DRIVE=NO is a choice and gives no reason, while an
    // unusable line also gives none but must say why.
    bool problem;
  } cases[] = {
      {"DRIVE=CTMIDI2.DRV\r\nSOUND=A220 I7 D1 \r\n", "sb2", "A220 I7 D1", false},
      {"DRIVE=CTMIDIP.DRV\r\nSOUND=A240 I2 D0 \r\n", "sbpro1", "A240 I2 D0", false},
      {"DRIVE=CTMIDIP2.DRV\r\nSOUND=A220 I11 D2 \r\n", "sbpro2", "A220 I11 D2", false},
      {"DRIVE=CTMIDI16.DRV\r\nSOUND=A280 I5 D1 P330 H5 T3 \r\n", "sb16", "A280 I5 D1 P330 H5 T3",
       false},
      {"sound=A220 I5 D1\ndrive=ctmidi16.drv\n", "sb16", "A220 I5 D1", false},  // as the game reads
      {"DRIVE=NO\r\nSOUND=\r\n", "none", "", false},
      {"DRIVE=NO\r\nSOUND=A220 I5 D1 \r\n", "none", "", false},
      {"DRIVE=CTMIDI16.DRV\r\nDRIVE=NO\r\nSOUND=A220 I5 D1 \r\n", "sb16", "A220 I5 D1", false},
      {"", "none", "", true},
      {"DRIVE=GUS.DRV\r\nSOUND=A220 I5 D1 \r\n", "none", "", true},
      {"DRIVE=CTMIDI16.DRV\r\n", "none", "", true},
      {"DRIVE=CTMIDI16.DRV\r\nSOUND=A220 I5 \r\n", "none", "", true},  // no DMA
      {"DRIVE=CTMIDI16.DRV\r\nSOUND=A220 I5 D9 \r\n", "none", "", true},
  };
  // Of two DRIVE lines the first counts, so the row with a later DRIVE=NO still expects sb16.
  // Names are read in either case and either order, with or without the carriage return.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto s = game_sound_from_text(c.text);
    EXPECT_EQ(s.sbtype, c.sbtype);
    EXPECT_EQ(s.blaster, c.blaster);
    EXPECT_EQ(!s.problem.empty(), c.problem) << s.problem;
  }
}

// A problem in the settings text is not looked at here, so game("") still gives a usable
// description with sbtype none, which the path cases rely on.
host::game::DosboxGame game(const std::string& settings) {
  host::game::DosboxGame g;
  g.drive_root = "/games/u/dos c";
  g.dos_dir = "\\GAMES\\QEL";
  g.program = "QEL1.EXE";
  g.captures = "/run/user/1/quorvex-setup/capture";
  g.description = "/games/u/dos c/GAMES/QEL";
  g.sound = game_sound_from_text(settings);
  return g;
}

TEST(DosboxConfig, MountsTheDriveRunsTheGameAndSetsTheCard) {
  std::string error;
  std::string text = host::game::dosbox_config(
      game("DRIVE=CTMIDI16.DRV\r\nSOUND=A260 I11 D0 P330 H5 T3 \r\n"), &error);
  EXPECT_EQ(error, "");
  // If [dosbox] were missing, substr would throw on npos and fail the test. From the SOUND line,
  // A260, I11, D0 and H5 become sbbase, irq, dma and hdma, while P330 and T3 get no line of their
  // own.
  EXPECT_EQ(
      text.substr(text.find("\n[dosbox]")),
      "\n[dosbox]\ncaptures=/run/user/1/quorvex-setup/capture\n\n"
      "[sblaster]\nsbtype=sb16\noplmode=opl3\nsbbase=260\nirq=11\ndma=0\nhdma=5\n\n"
      "[autoexec]\n@echo off\nmount -u c >nul\nmount c \"/games/u/dos c\"\nc:\ncd \\GAMES\\QEL\n"
      "QEL1.EXE\nexit\n");
  std::string none = host::game::dosbox_config(game("DRIVE=NO\r\nSOUND=\r\n"), &error);
  EXPECT_NE(none.find("[sblaster]\nsbtype=none\n\n"), std::string::npos) << none;
}

TEST(DosboxConfig, EachModelGetsItsFmChips) {
  // One OPL2 on the 2.0, two on the first Pro, an OPL3 on the Pro 2 and the 16.
  struct Case {
    const char* driver;
    const char* sblaster;
  } cases[] = {
      {"CTMIDI2.DRV", "sbtype=sb2\noplmode=opl2\nsbbase=220\nirq=7\ndma=1\n\n"},
      {"CTMIDIP.DRV", "sbtype=sbpro1\noplmode=dualopl2\nsbbase=220\nirq=7\ndma=1\n\n"},
      {"CTMIDIP2.DRV", "sbtype=sbpro2\noplmode=opl3\nsbbase=220\nirq=7\ndma=1\n\n"},
      {"CTMIDI16.DRV", "sbtype=sb16\noplmode=opl3\nsbbase=220\nirq=7\ndma=1\n\n"},
      {"NO", "sbtype=none\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    std::string error;
    // The same SOUND line for every row leaves the driver as the only difference; with NO its
    // values must not show up at all.
    auto g = game(std::string("DRIVE=") + c.driver + "\r\nSOUND=A220 I7 D1 \r\n");
    g.captures.clear();  // none: no [dosbox] section
    std::string text = host::game::dosbox_config(g, &error);
    EXPECT_EQ(text.find("[dosbox]"), std::string::npos);
    EXPECT_NE(text.find(std::string("[sblaster]\n") + c.sblaster + "[autoexec]"), std::string::npos)
        << text;
  }
}

TEST(DosboxConfig, PathsAreWrittenAsTheBatchFileReadsThemOrRefused) {
  std::string error;
  auto g = game("");
  g.drive_root = "/games/u/100%";
  // A batch file takes a single percent sign as the start of a variable, so 100% has to be written
  // 100%%.
  EXPECT_NE(host::game::dosbox_config(g, &error).find("mount c \"/games/u/100%%\"\n"),
            std::string::npos);
  // A quote would end the quoted path of the mount command, and a line break would cut the command
  // in two.
  for (const char* bad : {"/games/u/\"quoted\"", "/games/u/two\nlines"}) {
    g.drive_root = bad;
    error.clear();
    EXPECT_EQ(host::game::dosbox_config(g, &error), "");
    EXPECT_NE(error, "");
  }
}

TEST(DosboxConfig, KnowsDosboxByNameAndAsksForTheUsersOwnSettings) {
  EXPECT_TRUE(host::game::is_dosbox("dosbox"));
  EXPECT_TRUE(host::game::is_dosbox("/usr/bin/dosbox-x"));
  EXPECT_TRUE(host::game::is_dosbox("dosbox-staging"));
  EXPECT_FALSE(host::game::is_dosbox("dosbox.sh"));
  EXPECT_FALSE(host::game::is_dosbox("/opt/dosbox/run"));
  using V = std::vector<std::string>;
  // Plain DOSBox given -conf reads the user's own configuration only if -userconf is there too;
  // dosbox-staging is called without that switch.
  EXPECT_EQ(host::game::dosbox_arguments("dosbox", "g.conf"),
            (V{"dosbox", "-userconf", "-conf", "g.conf"}));
  EXPECT_EQ(host::game::dosbox_arguments("dosbox-staging", "g.conf"),
            (V{"dosbox-staging", "-conf", "g.conf"}));
}

}  // namespace

// Printed raw, ESC ]0; would set a terminal's title and ESC [2J would clear its screen. Each
// control byte becomes four visible characters, such as \x1B, and the printable bytes around it
// stay as they are.
TEST(GameSound, ControlBytesOfTheSettingsFileAreShownAsHex) {
  auto s = game_sound_from_text("DRIVE=CT\x1b]0;owned\x07.DRV\r\n");
  EXPECT_EQ(s.problem, "DRIVE=CT\\x1B]0;owned\\x07.DRV names no Sound Blaster driver");
  s = game_sound_from_text("DRIVE=CTMIDI16.DRV\r\nSOUND=A220 I5 D1 \x1b[2J\r\n");
  EXPECT_EQ(s.problem.find('\x1b'), std::string::npos) << s.problem;
  EXPECT_NE(s.problem.find("\\x1B[2J"), std::string::npos) << s.problem;
}

TEST(DosboxMount, CIsTheDriveOrTheGamesFolderThroughAShortLinkWhenDosboxCannotTakeIt) {
  qtest::TempDir ours;
  const std::string long_root = "/games/" + std::string(300, 'x');
  struct Case {
    // In order: the drive's folder, the game's DOS path on it, the game's host folder, the folder
    // for our links, and the variable that folder came from, which the error text repeats.
    host::game::DosboxPlace place;
    std::string c_folder;  // what C: shows: the folder itself or the one a link leads to
    bool through_link;
    std::string dos_dir;
    // Expected only where C: becomes the game's own folder and its DOS path shrinks to the root.
    bool note;
  } cases[] = {
      {{"/games/u/dos c", "\\QEL", "/games/u/dos c/QEL", ours.str(), "XDG_RUNTIME_DIR"},
       "/games/u/dos c",
       false,
       "\\QEL",
       false},
      {{long_root, "\\QEL", long_root + "/QEL", ours.str(), "XDG_RUNTIME_DIR"},
       long_root,
       true,
       "\\QEL",
       false},
      {{"/games/\"q\"", "\\QEL", "/games/\"q\"/QEL", ours.str(), "XDG_RUNTIME_DIR"},
       "/games/\"q\"",
       true,
       "\\QEL",
       false},
      {{"/games/c", "\\\xB9\x43\xC0\xB8", "/games/c/遊戲", ours.str(), "XDG_RUNTIME_DIR"},
       "/games/c/遊戲",
       true,
       "\\",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place.drive_root + c.place.dos_dir);
    host::game::DosboxMount m;
    std::string error;
    ASSERT_TRUE(host::game::dosbox_mount(c.place, &m, &error)) << error;
    EXPECT_TRUE(host::game::dosbox_takes(m.c_folder)) << m.c_folder;
    // The test creates none of the drive folders, so a link may lead nowhere; is_symlink and
    // read_symlink look at the link itself and work all the same.
    EXPECT_EQ(fs::is_symlink(m.c_folder), c.through_link);
    EXPECT_EQ(c.through_link ? fs::read_symlink(m.c_folder).string() : m.c_folder, c.c_folder);
    EXPECT_EQ(m.dos_dir, c.dos_dir);
    EXPECT_EQ(!m.note.empty(), c.note) << m.note;
  }

  // Our own folder too long for DOSBox: the line says so and names it.
  const std::string deep = ours.file(std::string(200, 'd'));
  // The folder really exists, so the refusal comes from the length of its path and not from a
  // missing folder.
  fs::create_directories(deep);
  host::game::DosboxMount m;
  std::string error;
  EXPECT_FALSE(
      host::game::dosbox_mount({long_root, "\\QEL", long_root + "/QEL", deep, "HOME"}, &m, &error));
  EXPECT_NE(
      error.find("nor a short link to it in the folder for our files, " + deep + " (from HOME)"),
      std::string::npos)
      << error;
}
