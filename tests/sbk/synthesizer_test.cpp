// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer loads the default soundfont on the calling thread alone: no worker threads
// are left behind to spin on other cores.
#include "pc/sbk/synthesizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "pc/sbk/sound_config.h"

namespace {

std::ptrdiff_t threads_of_this_process() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                       std::filesystem::directory_iterator());
}

TEST(Synthesizer, LoadingTheSoundfontStartsNoThreads) {
  std::string soundfont = pc::sbk::find_soundfont("").found;
  ASSERT_FALSE(soundfont.empty()) << "no default soundfont installed";
  std::ptrdiff_t before = threads_of_this_process();
  std::string error;
  auto synth = pc::sbk::Synthesizer::open(soundfont, &error);
  ASSERT_TRUE(synth) << error;
  EXPECT_EQ(threads_of_this_process(), before);
}

}  // namespace
