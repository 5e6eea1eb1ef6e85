// SPDX-License-Identifier: GPL-2.0-or-later
// The page's DOSBox: the game on its C: with the same machine as the native hand-over's.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/game/page_play.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A drive folder holding a game goes into page_play, and a folder to mount and a configuration
// come out, with an error when there is no game to start and a note when only the sound settings
// are unusable.
TEST(PagePlay, TheGameInQelStartsInItsFolderWithTheCardOfItsSettingsFile) {
  qtest::TempDir c;
  c.write("QEL/QEL1.EXE", "MZ");
  c.write("QEL/CONFIG.INI", "DRIVE=CTMIDIP.DRV\r\nSOUND=A240 I5 D3 \r\n");
  auto p = host::game::page_play(c.str());
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.note, "");
  EXPECT_EQ(fs::path(p.c_folder), c.path());
  EXPECT_NE(p.conf.find("[sblaster]\nsbtype=sbpro1\noplmode=dualopl2\nsbbase=240\nirq=5\ndma=3\n"),
            std::string::npos)
      << p.conf;
  // The drive is mounted as the current folder, not by its host path, and the echoed marker comes
  // after the game's line, so it appears once the game has ended.
  EXPECT_NE(p.conf.find(std::string("mount c \".\"\nc:\ncd \\QEL\nQEL1.EXE\necho ") +
                        host::game::kGameEnded + "\n"),
            std::string::npos)
      << p.conf;
}

TEST(PagePlay, AnEmptyDriveOrABrokenSettingsFileSaysWhy) {
  qtest::TempDir c;
  EXPECT_NE(host::game::page_play(c.str()).error, "");
  c.write("QEL/qel1.exe", "MZ");
  c.write("QEL/config.ini", "DRIVE=GUS.DRV\r\n");
  auto p = host::game::page_play(c.str());
  ASSERT_EQ(p.error, "");
  EXPECT_NE(p.note, "");
  EXPECT_NE(p.conf.find("sbtype=none\n"), std::string::npos) << p.conf;
  // The program is started under the name found on the disk, here in lower case.
  EXPECT_NE(p.conf.find("\nqel1.exe\n"), std::string::npos) << p.conf;
}

}  // namespace
