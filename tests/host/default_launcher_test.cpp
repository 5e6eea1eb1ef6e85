// SPDX-License-Identifier: GPL-2.0-or-later
// Which DOSBox the hand-over picks by itself from PATH.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/game/default_launcher.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(DefaultLauncher, PrefersStagingThenDosboxXThenDosboxAndSkipsWhatCannotRun) {
  qtest::TempDir d;
  // Writes a small script and then sets its permissions, since it is the mode that decides whether
  // a file counts as a program.
  auto program = [&](const std::string& name, fs::perms mode) {
    d.write(name, "#!/bin/sh\n");
    fs::permissions(d.file(name), mode);
  };
  program("a/dosbox", fs::perms::owner_all);
  program("b/dosbox-x", fs::perms::owner_all);
  program("b/dosbox-staging", fs::perms::owner_read);  // not executable
  d.mkdir("c/dosbox-staging");                         // a folder, not a program
  program("d/dosbox-staging", fs::perms::owner_all);
  struct Case {
    std::string path, found;
  } cases[] = {
      {d.file("a") + ":" + d.file("b"), "dosbox-x"},
      {d.file("a"), "dosbox"},
      {d.file("b") + ":" + d.file("c"), "dosbox-x"},
      {d.file("a") + ":" + d.file("d"), "dosbox-staging"},
      {"::" + d.file("c"), ""},
      {"", ""},
  };
  // The kind of DOSBox outranks the order of PATH: with a before b, dosbox-x from b wins over
  // dosbox from a. In b the dosbox-staging that cannot be executed is passed over, and the search
  // goes on to dosbox-x. Empty PATH entries, as in "::", find nothing.
  for (const auto& c : cases) EXPECT_EQ(host::game::dosbox_on_path(c.path), c.found) << c.path;
}

}  // namespace
