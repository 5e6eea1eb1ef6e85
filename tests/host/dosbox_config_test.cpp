// SPDX-License-Identifier: GPL-2.0-or-later
// The card read back from the game's config.ini, and the DOSBox configuration made from it.
#include <gtest/gtest.h>

#include "host/game/dosbox_config.h"
#include "host/game/game_sound.h"

namespace {

using host::game::game_sound_from_text;

TEST(GameSound, EachSettingsFileGivesDosboxsCardOrNoneWithAReason) {
  struct Case {
    const char* text;
    const char* sbtype;
    const char* blaster;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto s = game_sound_from_text(c.text);
    EXPECT_EQ(s.sbtype, c.sbtype);
    EXPECT_EQ(s.blaster, c.blaster);
    EXPECT_EQ(!s.problem.empty(), c.problem) << s.problem;
  }
}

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
  EXPECT_EQ(text.substr(text.find("\n[dosbox]")),
            "\n[dosbox]\ncaptures=/run/user/1/quorvex-setup/capture\n\n"
            "[sblaster]\nsbtype=sb16\nsbbase=260\nirq=11\ndma=0\nhdma=5\n\n"
            "[autoexec]\n@echo off\nmount -u c\nmount c \"/games/u/dos c\"\nc:\ncd \\GAMES\\QEL\n"
            "QEL1.EXE\nexit\n");
  std::string none = host::game::dosbox_config(game("DRIVE=NO\r\nSOUND=\r\n"), &error);
  EXPECT_NE(none.find("[sblaster]\nsbtype=none\n\n"), std::string::npos) << none;
}

TEST(DosboxConfig, PathsAreWrittenAsTheBatchFileReadsThemOrRefused) {
  std::string error;
  auto g = game("");
  g.drive_root = "/games/u/100%";
  EXPECT_NE(host::game::dosbox_config(g, &error).find("mount c \"/games/u/100%%\"\n"),
            std::string::npos);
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
  EXPECT_EQ(host::game::dosbox_arguments("dosbox", "g.conf"),
            (V{"dosbox", "-userconf", "-conf", "g.conf"}));
  EXPECT_EQ(host::game::dosbox_arguments("dosbox-staging", "g.conf"),
            (V{"dosbox-staging", "-conf", "g.conf"}));
}

}  // namespace
