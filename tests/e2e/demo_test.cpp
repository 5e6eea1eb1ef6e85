// The README's first command on a machine without a display: the headless demo installs the
// demo game from its three floppies, visits the sound setup, quits and starts the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/disk_sets.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

TEST(Demo, HeadlessRunInstallsTheDemoGameAndHandsOverToIt) {
  ScratchDir data("demo");
  std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + quoted(data.path()) + " ";
  auto r = run_command(env + quoted(QUORVEX_EXE) + " --demo");
  ASSERT_EQ(r.status, 0) << r.output;
  fs::path root = data / "quorvex-setup" / "demo";
  EXPECT_NE(r.output.find("screenshots of each step go to " + (root / "screens").string()),
            std::string::npos)
      << r.output;
  EXPECT_NE(
      r.output.find("qel1.exe: the demo game was started in " + (root / "hd" / "QEL").string()),
      std::string::npos)
      << r.output;
  // Every file of the demo game, byte for byte; the sound setup added config.ini.
  fs::path game = fs::path(QUORVEX_BINARY_DIR) / "demo" / "game";
  for (const auto& [name, bytes] : folder_files(game))
    EXPECT_EQ(read_file(root / "hd" / "QEL" / name), bytes) << name;
  EXPECT_TRUE(fs::exists(root / "hd" / "QEL" / "CONFIG.INI"));
  for (const char* shot : {"01-main-menu.png", "05-disk-1.png", "08-installed.png",
                           "10-sound-setup.png", "11-before-quitting.png"})
    EXPECT_GT(fs::file_size(root / "screens" / shot), 1000u) << shot;

  // A second run starts again from an empty hard disk.
  auto again = run_command(env + quoted(QUORVEX_EXE) + " --demo");
  EXPECT_EQ(again.status, 0) << again.output;
}

}  // namespace
