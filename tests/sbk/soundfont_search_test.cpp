// SPDX-License-Identifier: GPL-2.0-or-later
// Where the soundfont is looked for, and what a user is told when there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/sbk/sound_config.h"

namespace {

namespace fs = std::filesystem;

// Checks which soundfont file the search settles on, which paths it reports as tried, and the
// error for an option that names no file. The search depends on three environment variables, which
// belong to the whole process, so the fixture saves them before each test and puts them back after
// it. In between, a test points them at folders below its own temporary root and creates files
// there to steer the result.
class SoundfontSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests of this fixture do not see each other's
    // files.
    root = fs::temp_directory_path() /
           ("quorvex-sf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root);
    save("XDG_DATA_HOME", &home_);
    save("XDG_DATA_DIRS", &dirs_);
    save("HOME", &user_);
  }
  void TearDown() override {
    restore("XDG_DATA_HOME", home_);
    restore("XDG_DATA_DIRS", dirs_);
    restore("HOME", user_);
    fs::remove_all(root);
  }
  // Four bytes are no real soundfont, but the search only has to find the file, not load it.
  std::string touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "RIFF";
    return p.string();
  }
  // The flag tells a variable that was unset from one that was set but empty, so restore can unset
  // the first and write back the second.
  static void save(const char* name, std::pair<bool, std::string>* slot) {
    const char* v = std::getenv(name);
    *slot = {v != nullptr, v ? v : ""};
  }
  static void restore(const char* name, const std::pair<bool, std::string>& v) {
    if (v.first)
      setenv(name, v.second.c_str(), 1);
    else
      unsetenv(name);
  }

  fs::path root;
  std::pair<bool, std::string> home_, dirs_, user_;
};

TEST_F(SoundfontSearch, TheOptionAloneIsTriedWhenGiven) {
  std::string mine = touch(root / "mine.sf2");
  auto found = pc::sbk::find_soundfont(mine);
  EXPECT_EQ(found.found, mine);
  auto missing = pc::sbk::find_soundfont((root / "none.sf2").string());
  EXPECT_EQ(missing.found, "");
  // With the option given there is no fall back to the data folders, so one path is the whole
  // list.
  EXPECT_EQ(missing.tried.size(), 1u);
}

TEST_F(SoundfontSearch, UserDataComesBeforeEachSystemDataDirectory) {
  setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
  std::string dirs = (root / "a").string() + ":" + (root / "b").string();
  setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
  // The files appear from the lowest rank to the highest, b, then a, then home. Each new one has
  // to take over from a file that is still there.
  std::string in_b = touch(root / "b/soundfonts/default-GM.sf2");
  EXPECT_EQ(pc::sbk::find_soundfont("").found, in_b);
  std::string in_a = touch(root / "a/sounds/sf2/default-GM.sf2");
  EXPECT_EQ(pc::sbk::find_soundfont("").found, in_a);
  std::string in_home = touch(root / "home/sounds/sf2/default-GM.sf2");
  EXPECT_EQ(pc::sbk::find_soundfont("").found, in_home);
}

TEST_F(SoundfontSearch, NothingFoundListsEveryPathTried) {
  setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
  setenv("XDG_DATA_DIRS", (root / "sys").c_str(), 1);
  auto search = pc::sbk::find_soundfont("");
  EXPECT_EQ(search.found, "");
  // Two data folders with two subfolders each, soundfonts before sounds/sf2, make four paths.
  ASSERT_EQ(search.tried.size(), 4u);
  EXPECT_EQ(search.tried[0], (root / "home/soundfonts/default-GM.sf2").string());
  EXPECT_EQ(search.tried[3], (root / "sys/sounds/sf2/default-GM.sf2").string());
}

TEST_F(SoundfontSearch, AMissingSoundfontOptionIsASetUpError) {
  pc::MachineOptions options;
  options.soundfont = (root / "none.sf2").string();
  std::string error = pc::sbk::configure_sound(options);
  EXPECT_EQ(error, "--soundfont " + options.soundfont + ": no such file");
  // Default options go in last, so the missing path is not the setting left behind.
  pc::sbk::configure_sound({});
}

TEST_F(SoundfontSearch, RelativeFoldersInTheVariablesArePassedOver) {
  setenv("HOME", (root / "user").c_str(), 1);
  setenv("XDG_DATA_HOME", "data", 1);
  std::string dirs = "share:" + (root / "sys").string();
  setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
  auto search = pc::sbk::find_soundfont("");
  // The relative XDG_DATA_HOME is replaced by .local/share below HOME, while the relative entry in
  // the list is simply dropped. That leaves two folders and four paths, with sys starting at index
  // 2.
  ASSERT_EQ(search.tried.size(), 4u);
  EXPECT_EQ(search.tried[0], (root / "user/.local/share/soundfonts/default-GM.sf2").string());
  EXPECT_EQ(search.tried[2], (root / "sys/soundfonts/default-GM.sf2").string());
}

}  // namespace
