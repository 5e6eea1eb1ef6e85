// SPDX-License-Identifier: GPL-2.0-or-later
// The demo's data folder holds a launcher and a game that --demo runs: a folder another user
// may write in, or one that is another user's, is refused before anything in it is run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/disk_sets.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kNobody = "65534";

TEST(DemoFolder, AFolderAnotherUserCanChangeIsNotRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user (setpriv) needs root";
  qtest::TempDir dir;
  ::chmod(dir.str().c_str(), 0755);  // the other user may reach the demo's folder
  const std::string q = qtest::quoted(dir.str());
  const std::string demo_dir = dir.file("data/quorvex-setup/demo");
  const std::string env =
      "cd " + q + " && HOME=" + q + "/home XDG_DATA_HOME=" + q + "/data XDG_CONFIG_HOME=" + q +
      "/config DISPLAY= WAYLAND_DISPLAY= " + qtest::quoted(QUORVEX_EXE) + " --demo ";
  // Laid out and installed once; --play then starts its game through its launcher.
  ASSERT_EQ(qtest::run_command(env + "--headless").status, 0);
  auto fine = qtest::run_command(env + "--play");
  ASSERT_EQ(fine.status, 0) << fine.output;
  ASSERT_NE(fine.output.find("the demo game was started"), std::string::npos) << fine.output;

  struct Case {
    std::string name, made_open, says;
  } cases[] = {
      {"others may write in it", "chmod o+w " + qtest::quoted(demo_dir),
       demo_dir + ": group or others may write in it (chmod 700 " + demo_dir + ")"},
      {"group may write in it", "chmod g+w " + qtest::quoted(demo_dir),
       demo_dir + ": group or others may write in it"},
      {"another user's", std::string("chown ") + kNobody + " " + qtest::quoted(demo_dir),
       demo_dir + ": is not a folder of this user's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(qtest::run_command(c.made_open).status, 0);
    // The other user puts a launcher of their own in its place, where they can.
    std::string planted = "printf '#!/bin/sh\\nid -u >" + dir.file("ran") + "\\n' >" +
                          qtest::quoted(demo_dir + "/new") + " && chmod 755 " +
                          qtest::quoted(demo_dir + "/new") + " && mv -f " +
                          qtest::quoted(demo_dir + "/new") + " " +
                          qtest::quoted(demo_dir + "/launch-game");
    auto as_other =
        qtest::run_command(std::string("setpriv --reuid=") + kNobody + " --regid=" + kNobody +
                           " --clear-groups sh -c " + qtest::quoted(planted));
    if (c.name != "group may write in it") {  // the other user is in no group of ours
      ASSERT_EQ(as_other.status, 0) << as_other.output;
    }
    for (const char* how : {"--play", "--headless"}) {
      auto r = qtest::run_command(env + how);
      EXPECT_EQ(r.status, 2) << how << ": " << r.output;
      EXPECT_NE(r.output.find(c.says), std::string::npos) << how << ": " << r.output;
      EXPECT_FALSE(dir.exists("ran")) << how << ": run as uid " << dir.read("ran");
    }
    ASSERT_EQ(qtest::run_command("chown 0 " + qtest::quoted(demo_dir) + " && chmod 755 " +
                                 qtest::quoted(demo_dir))
                  .status,
              0);
  }
}

}  // namespace
