// SPDX-License-Identifier: GPL-2.0-or-later
// F12's folder: the start folder, unless the program was started from the desktop in the
// home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/window/screenshot_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using qtest::ScopedEnv;

// The file as xdg-user-dirs-update writes it, and the forms its header allows.
TEST(ScreenshotFolder, ThePicturesFolderIsReadAsXdgUserDirsWritesIt) {
  // The header lines hold an XDG_xxx_DIR pattern with quotes of its own, which must not be taken
  // for the setting.
  const std::string english =
      "# This file is written by xdg-user-dirs-update\n"
      "# Format is XDG_xxx_DIR=\"$HOME/yyy\", where yyy is a shell-escaped\n"
      "# homedir-relative path, or XDG_xxx_DIR=\"/yyy\", where /yyy is an\n"
      "# absolute path. No other format is supported.\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  // An empty dir means no usable folder. Accepted values have $HOME replaced, a trailing slash
  // dropped and backslash escapes undone. Refused are relative paths, a $HOME that runs on into a
  // longer name, an unclosed quote and a commented-out line.
  struct Case {
    std::string text;
    std::string dir;
  } cases[] = {
      {english, "/users/u/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/\xE5\x9C\x96\xE7\x89\x87\"\n",
       "/users/u/\xE5\x9C\x96\xE7\x89\x87"},
      {"XDG_PICTURES_DIR=\"/srv/shots/\"\n", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/users/u/My \"Shots\""},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},  // the home folder: turned off
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEPAGE/x\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/open\n", ""},
      {"# XDG_PICTURES_DIR=\"/old\"\nXDG_DESKTOP_DIR=\"/d\"\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::pictures_dir_of(c.text, "/users/u"), c.dir);
  }
}

// The steps build on each other: each adds one more folder or setting, and the answer moves from
// the state folder to Pictures and then to the folder the configuration names.
TEST(ScreenshotFolder, AStartFromTheHomeFolderWritesIntoThePicturesOrTheStateFolder) {
  qtest::TempDir dir;
  fs::create_directories(dir.path() / "home" / "work");
  ScopedEnv home("HOME", dir.file("home"));
  ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
  ScopedEnv state("XDG_STATE_HOME", dir.file("state"));
  const std::string work = dir.file("home/work");
  EXPECT_EQ(host::screenshot_folder(work), work) << "any other folder is used as it is";

  const std::string state_shots = dir.file("state/quorvex-setup/screenshots");
  // Neither home/Pictures nor user-dirs.dirs exists yet, so the state folder is the fallback, and
  // the call itself has to create it.
  EXPECT_EQ(host::screenshot_folder(dir.file("home")), state_shots);
  EXPECT_TRUE(fs::is_directory(state_shots));

  fs::create_directories(dir.path() / "home" / "Pictures");
  // The trailing slash checks that the home folder is recognised in either spelling.
  EXPECT_EQ(host::screenshot_folder(dir.file("home") + "/"), dir.file("home/Pictures"));

  // Pictures still exists here, so this result shows that the configured folder goes before it.
  fs::create_directories(dir.path() / "home" / "\xE5\x9C\x96\xE7\x89\x87");
  dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\xE5\x9C\x96\xE7\x89\x87\"\n");
  EXPECT_EQ(host::screenshot_folder(dir.file("home")), dir.file("home/\xE5\x9C\x96\xE7\x89\x87"));
}

}  // namespace
