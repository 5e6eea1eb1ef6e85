// SPDX-License-Identifier: GPL-2.0-or-later
// The tools write their outputs as the program does: never through a fifo, directory or
// read-only file at the output's name, and a link there is replaced, not followed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/screenshot.h"
#include "support/disk_sets.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Puts a fifo, a folder and a read-only file at the output name and expects both qpcx subcommands
// to refuse each with its exact message, then checks that the fifo is still a fifo and the locked
// file keeps its text. Last, it decodes onto a symbolic link and expects a readable PNG in the
// link's place and the link's target unchanged. The first run makes in.pcx, the input of every
// decode.
TEST(ToolOutputs, QpcxRefusesWhatIsNotAFileAndReplacesALinkItself) {
  qtest::TempDir dir;
  // Index 3 is the last of the four palette entries passed below.
  std::vector<std::uint8_t> px(16 * 4, 3);
  ASSERT_EQ(host::write_indexed_png(dir.file("in.png"), 16, 4, px.data(),
                                    {{0, 0, 0}, {9, 9, 9}, {1, 2, 3}, {4, 5, 6}}),
            "");
  auto qpcx = [&](const std::string& sub, const std::string& in, const std::string& out) {
    return qtest::run_command(std::string(QPCX_EXE) + " " + sub + " " +
                              qtest::quoted(dir.file(in)) + " " + qtest::quoted(dir.file(out)));
  };
  ASSERT_EQ(qpcx("encode", "in.png", "in.pcx").status, 0);

  // No process reads this fifo, so a tool that opened it for plain writing would block instead of
  // failing.
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  dir.mkdir("folder");
  dir.write("locked", "kept");
  fs::permissions(dir.file("locked"), fs::perms::owner_read);
  struct Case {
    std::string name, why;
  } refused[] = {
      {"pipe", "is a named pipe, not a file"},
      {"folder", "is a directory, not a file"},
      {"locked", "is read-only"},
  };
  for (const char* sub : {"encode", "decode"}) {
    const char* in = std::string(sub) == "encode" ? "in.png" : "in.pcx";
    for (const auto& c : refused) {
      auto r = qpcx(sub, in, c.name);
      EXPECT_EQ(r.status, 2) << sub << " " << c.name;
      EXPECT_EQ(r.output, "qpcx: " + dir.file(c.name) + ": " + c.why + "\n");
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
  EXPECT_EQ(dir.read("locked"), "kept");

  dir.write("outside", "outside");
  fs::create_symlink(dir.file("outside"), dir.file("link.png"));
  ASSERT_EQ(qpcx("decode", "in.pcx", "link.png").status, 0);
  EXPECT_FALSE(fs::is_symlink(dir.file("link.png")));
  EXPECT_EQ(host::read_indexed_png(dir.file("link.png")).error, "");
  EXPECT_EQ(dir.read("outside"), "outside");
}

}  // namespace
