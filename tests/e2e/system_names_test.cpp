// SPDX-License-Identifier: GPL-2.0-or-later
// An output named after one of the system's own names (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1, ...) is refused with one line and never replaces the name, even for root.
// The runs happen in a private mount namespace over a copy of /dev, so the machine's own
// /dev is never at risk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/temp_dir.h"

namespace {

using qtest::quoted;

TEST(SystemNames, OutputsNamingStreamsAreRefusedAndTheLinksSurvive) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private mount namespace needs root";
  if (qtest::run_command("unshare --mount true").status != 0)
    GTEST_SKIP() << "this kernel or container gives no private mount namespace";
  qtest::TempDir dir;
  dir.write("s.txt", "wait 200\n");
  const std::string exe = qtest::quoted(QUORVEX_EXE);
  const std::string run =
      exe + " --headless --start " + qtest::quoted(qtest::demo_start_dir()) + " --script s.txt ";
  struct Case {
    std::string args, named;
  };
  const std::vector<Case> cases = {
      {run + "--screenshot /dev/stdout", "/dev/stdout"},
      {run + "--screenshot /dev/stderr", "/dev/stderr"},
      {run + "--audio-out /dev/stdout", "/dev/stdout"},
      {run + "--screenshot /dev/fd/1", "/dev/fd/1"},
      {run + "--audio-out /proc/self/fd/2", "/proc/self/fd/2"},
      {exe + " --write-config /dev/stdout", "/dev/stdout"},
      {exe + " --write-config /dev/fd/2", "/dev/fd/2"},
  };
  // A /dev of the namespace's own on a tmpfs, with the links every system has.
  std::string script =
      "set -u; mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd/1 /dev/stdout && "
      "ln -s /proc/self/fd/2 /dev/stderr && ln -s /proc/self/fd /dev/fd && "
      "mknod -m 666 /dev/null c 1 3 || exit 99\n"
      "export HOME=" +
      qtest::quoted(dir.file("home")) + " XDG_CONFIG_HOME=" + qtest::quoted(dir.file("config")) +
      " XDG_DATA_HOME=" + qtest::quoted(dir.file("data")) + "; unset DISPLAY WAYLAND_DISPLAY\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string n = std::to_string(i);
    script += cases[i].args + " >out" + n + " 2>err" + n + "; echo $? >status" + n + "\n";
  }
  script +=
      "for f in stdout stderr fd; do printf '%s %s\\n' \"$(stat -c %F /dev/$f)\" "
      "\"$(readlink /dev/$f)\"; done >links\n";
  dir.write("ns.sh", script);
  qtest::CommandResult r =
      qtest::run_command("cd " + qtest::quoted(dir.str()) + " && unshare --mount sh ns.sh");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(dir.read("links"),
            "symbolic link /proc/self/fd/1\nsymbolic link /proc/self/fd/2\n"
            "symbolic link /proc/self/fd\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string n = std::to_string(i);
    SCOPED_TRACE(cases[i].args);
    EXPECT_EQ(dir.read("status" + n), "2\n");
    std::string err = dir.read("err" + n);
    EXPECT_EQ(err.rfind("quorvex-setup: " + cases[i].named + ": ", 0), 0u) << err;
    EXPECT_NE(err.find("never replaced"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
