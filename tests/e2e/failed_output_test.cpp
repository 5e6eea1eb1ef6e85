// SPDX-License-Identifier: GPL-2.0-or-later
// An output that fails at the end of a run (a full disk under --audio-out) is the run's
// failure: status 2, one line naming the file, and the game is not started over it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/disk_sets.h"
#include "support/temp_dir.h"

namespace {

TEST(FailedOutput, AFullDiskUnderTheSoundStopsTheHandOverWithStatus2) {
  if (::geteuid() != 0) GTEST_SKIP() << "a small disk of its own (tmpfs) needs root";
  if (qtest::run_command("unshare --mount true").status != 0)
    GTEST_SKIP() << "this kernel or container gives no private mount namespace";
  qtest::TempDir dir;
  const std::string q = qtest::quoted(dir.str());
  const std::string env = "HOME=" + q + "/home XDG_DATA_HOME=" + q + "/data XDG_CONFIG_HOME=" + q +
                          "/config DISPLAY= WAYLAND_DISPLAY= ";
  const std::string demo = env + qtest::quoted(QUORVEX_EXE) + " --demo --headless";
  // The whole demo, which installs and hands over to its game, first with room for the sound.
  auto whole = qtest::run_command(demo + " --audio-out " + q + "/a.wav");
  ASSERT_EQ(whole.status, 0) << whole.output;
  ASSERT_NE(whole.output.find("the demo game was started"), std::string::npos) << whole.output;
  // Then with its sound on a disk of 256 KiB, which the 1.5 MB of sound fill.
  dir.mkdir("full");
  dir.write("run.sh", "mount -t tmpfs -o size=256k tmpfs " + q + "/full || exit 99\n" + demo +
                          " --audio-out " + q + "/full/a.wav\n");
  auto r = qtest::run_command("unshare --mount sh " + q + "/run.sh");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(dir.file("full/a.wav") + ": cannot write the audio file: No space"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("the game is not started"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("the demo game was started"), std::string::npos) << r.output;
}

}  // namespace
