// SPDX-License-Identifier: GPL-2.0-or-later
// Under a file-size limit (ulimit -f) every writer fails as on a full disk: it says so on one
// line naming the file, and leaves no temporary behind; no program dies of SIGXFSZ.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/glyphs.h"

namespace fs = std::filesystem;

namespace {

using qtest::run_command;

// Every temporary left anywhere below dir.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().string().find(".part") != std::string::npos) out.push_back(e.path().string());
  return out;
}

TEST(FileSizeLimit, EveryWriterFailsAsOnAFullDiskAndLeavesNoTemporary) {
  qtest::ScratchDir t("fsize");
  const fs::path& d = t.path();
  const std::string q = qtest::quoted(d);
  fs::create_directories(d / "game");
  for (int i = 0; i < 3; ++i)
    qtest::write_file(d / "game" / ("F" + std::to_string(i) + ".DAT"),
                      qtest::pattern_bytes(60000, static_cast<std::uint32_t>(i)));
  qtest::write_file(d / "game" / "QEL1.EXE", std::string("MZ game\n"));
  ASSERT_EQ(run_command(std::string(QDISKSET_EXE) + " build " + q + "/game " + q + "/set").status,
            0);
  qtest::write_file(d / "s.txt", std::string("wait 200\n"));
  const std::string env = "cd " + q + " && HOME=" + q + "/home XDG_DATA_HOME=" + q +
                          "/data XDG_CONFIG_HOME=" + q + "/config DISPLAY= WAYLAND_DISPLAY= ";
  const std::string run = env + qtest::quoted(QUORVEX_EXE) + " --headless --start " +
                          qtest::quoted(qtest::demo_start_dir()) + " --script s.txt ";
  struct Case {
    std::string name, command;
    int limit_kb, status;
    std::string says;  // part of the line that names the file
  } cases[] = {
      {"--screenshot", run + "--screenshot end.png", 8, 2, "end.png: cannot write the screenshot"},
      {"--audio-out", run + "--audio-out end.wav", 8, 2, "end.wav: cannot write the audio file"},
      {"qdiskset build", std::string(QDISKSET_EXE) + " build game built", 30, 2, "built"},
      {"qdiskset extract", std::string(QDISKSET_EXE) + " extract -q set -o out", 30, 2, "out/F"},
      // The installer stops at the first file past the limit as on a full disk; the demo's
      // own screens fit, its sound does not.
      {"installer", env + qtest::quoted(QUORVEX_EXE) + " --demo --headless --audio-out end.wav", 80,
       2, "end.wav: cannot write the audio file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == "installer") {  // the demo's folder is laid out without a limit
      ASSERT_EQ(run_command(env + qtest::quoted(QUORVEX_EXE) + " --demo --headless").status, 0);
    }
    // bash's ulimit -f counts KiB (dash's counts 512-byte blocks).
    qtest::write_file(d / "limit.sh", "cd " + q + " && ulimit -f " + std::to_string(c.limit_kb) +
                                          " && " + c.command);
    auto r = run_command("bash " + q + "/limit.sh");
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("File too large"), std::string::npos) << r.output;
    EXPECT_EQ(temporaries(d), std::vector<std::string>{});
  }
}

}  // namespace
