// SPDX-License-Identifier: GPL-2.0-or-later
// Our per-user folder and the safe writer of the files in it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/game/private_files.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using qtest::ScopedEnv;

// A first call has to make the folder with mode 0700. The second half swaps it for a link to a
// real folder of the same user, and the call must answer an empty path with a reason.
TEST(PrivateFiles, TheFolderIsMadeUnderTheRuntimeDirectoryAndMustBeARealFolder) {
  qtest::TempDir dir;
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.str());
  std::string error;
  EXPECT_EQ(host::game::private_folder(&error), dir.file("quorvex-setup")) << error;
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("quorvex-setup").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  qtest::TempDir other;
  fs::create_directory(other.path() / "elsewhere");
  fs::remove(dir.path() / "quorvex-setup");
  fs::create_directory_symlink(other.path() / "elsewhere", dir.path() / "quorvex-setup");
  // The link's target is a proper folder, so a check that followed the link would accept it; the
  // refusal has to come from looking at the entry itself.
  EXPECT_EQ(host::game::private_folder(&error), "");
  EXPECT_NE(error.find("is not a folder of this user's"), std::string::npos) << error;
}

TEST(PrivateFiles, AFolderThatOthersMayWriteInIsRefused) {
  qtest::TempDir dir;
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.str());
  // Made beforehand, so the call meets an existing folder whose mode it has to judge.
  fs::create_directory(dir.path() / "quorvex-setup");
  const std::string folder = dir.file("quorvex-setup");
  // The modes are 0750, 0720 and 0703: others may read and still be accepted, while a write bit
  // for group or others is refused.
  struct Case {
    fs::perms mode;
    bool used;
  } cases[] = {{fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, true},
               {fs::perms::owner_all | fs::perms::group_write, false},
               {fs::perms::owner_all | fs::perms::others_write | fs::perms::others_exec, false}};
  for (const auto& c : cases) {
    fs::permissions(folder, c.mode);
    // New strings on each pass, so a message from one case cannot satisfy the next. The origin is
    // expected on refusal too.
    std::string error, origin;
    EXPECT_EQ(host::game::private_folder(&error, &origin), c.used ? folder : "");
    EXPECT_EQ(error, c.used
                         ? ""
                         : folder + ": group or others may write in it (chmod 700 " + folder + ")");
    EXPECT_EQ(origin, "XDG_RUNTIME_DIR");
  }
}

TEST(PrivateFiles, WithoutARuntimeDirectoryTheCacheFolderIsMadeWithItsParents) {
  qtest::TempDir dir;
  // A relative value counts as no runtime directory, so the search moves on to the cache folder.
  ScopedEnv runtime("XDG_RUNTIME_DIR", "relative/ignored");
  ScopedEnv cache("XDG_CACHE_HOME", dir.file("deep/cache"));
  std::string error;
  EXPECT_EQ(host::game::private_folder(&error), dir.file("deep/cache/quorvex-setup")) << error;
}

TEST(PrivateFiles, AFileIsReplacedWholeOrLeftAsItWas) {
  qtest::TempDir dir;
  std::string error;
  std::string path = dir.file("game.conf");
  ASSERT_TRUE(host::game::write_file_safely(path, "first\n", &error)) << error;
  ASSERT_TRUE(host::game::write_file_safely(path, "second\n", &error)) << error;
  EXPECT_EQ(dir.read("game.conf"), "second\n");
  EXPECT_FALSE(host::game::write_file_safely(dir.file("missing/game.conf"), "x", &error));
  EXPECT_NE(error.find("missing/game.conf: cannot be written"), std::string::npos) << error;
  // Counted after two good writes and a failed one: game.conf alone may remain.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir.path())) entries += e.exists();
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

}  // namespace
