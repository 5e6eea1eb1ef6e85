// SPDX-License-Identifier: GPL-2.0-or-later
// A run script's snaps stay below the start folder even while another process swaps a
// folder on their way for a link leading out, over and over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "host/outputs.h"
#include "outfile/output_file.h"
#include "pc/media/beneath.h"
#include "pc/vga.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::size_t files_in(const fs::path& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// Both ways of confined lookup: the kernel's and the walk without it.
class SnapRace : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { pc::use_kernel_lookup(true); }
};

TEST_P(SnapRace, ASwappedFolderNeverSendsASnapOutside) {
  pc::use_kernel_lookup(GetParam());
  qtest::TempDir dir;
  const fs::path start = dir.mkdir("start"), outside = dir.mkdir("outside");
  dir.mkdir("start/sub");
  fs::create_symlink(outside, start / "link");
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    // "sub" is the folder, then the link to outside, then the folder again, ...
    while (!stop.load()) {
      if (::renameat2(AT_FDCWD, (start / "sub").c_str(), AT_FDCWD, (start / "link").c_str(),
                      RENAME_EXCHANGE) == 0)
        ++swaps;
    }
  });
  host::SnapFolder snaps(start.string());
  int written = 0, refused = 0;
  for (int i = 0; i < 1000; ++i) {
    std::string err = snaps.write("sub/s" + std::to_string(i % 10) + ".png", pc::vga());
    ++(err.empty() ? written : refused);
    if (i % 100 == 99) {
      EXPECT_EQ(host_output::flush_committed(), "");  // as a run's end does
    }
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(files_in(outside), 0u);
  EXPECT_GT(swaps.load(), 0);
  // Every try was written below the start folder or refused as a way out.
  EXPECT_EQ(written + refused, 1000);
  EXPECT_GT(written, 0);
  std::size_t below = 0;
  for (const char* name : {"sub", "link"})
    if (fs::is_directory(fs::symlink_status(start / name))) below = files_in(start / name);
  EXPECT_GE(below, 1u);
}

INSTANTIATE_TEST_SUITE_P(Lookups, SnapRace, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "kernel" : "walk";
                         });

}  // namespace
