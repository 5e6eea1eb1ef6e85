// SPDX-License-Identifier: GPL-2.0-or-later
// The libraries a run maps: FluidSynth only once the soundfont plays, SDL2 only with a window,
// and a missing one is one line naming its Debian package, with status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/shared_library.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using namespace qtest;

const std::string kStart = std::string(QUORVEX_BINARY_DIR) + "/demo/start";
// The demo's music test plays through the soundfont.
const std::vector<std::string> kSoundfontPlays = {"--demo", "--headless", "--midi-device",
                                                  "soundfont"};

// The objects the dynamic loader mapped, from LD_DEBUG=files: "file=NAME [0];  needed by ...".
std::vector<std::string> mapped(const std::string& err) {
  std::vector<std::string> names;
  for (const auto& line : lines_of(err)) {
    auto at = line.find("file=");
    if (at == std::string::npos) continue;
    names.push_back(line.substr(at + 5, line.find(' ', at) - at - 5));
  }
  return names;
}

bool maps(const std::vector<std::string>& names, const std::string& prefix) {
  for (const auto& n : names)
    if (n.rfind(prefix, 0) == 0 || n.find("/" + prefix) != std::string::npos) return true;
  return false;
}

TEST(Libraries, AHeadlessRunMapsNeitherSdlNorFluidSynthUntilTheSoundfontPlays) {
  TempDir dir;
  auto menu = run_quorvex({"--headless", "--start", kStart}, dir.str(), true, {"LD_DEBUG=files"});
  ASSERT_EQ(menu.status, 4) << menu.err;  // it waited at the first menu
  auto names = mapped(menu.err);
  ASSERT_TRUE(maps(names, "libpng16.so")) << menu.err;  // the log is read as it should be
  for (const char* lib : {"libSDL2", "libfluidsynth", "libasound", "libglib"})
    EXPECT_FALSE(maps(names, lib)) << lib;

  std::vector<std::string> env = {"LD_DEBUG=files", "XDG_DATA_HOME=" + dir.file("data")};
  // The demo's music test on the card's FM chip (the default) needs no FluidSynth.
  auto fm = run_quorvex({"--demo", "--headless"}, dir.str(), true, env);
  ASSERT_EQ(fm.status, 0) << fm.err;
  names = mapped(fm.err);
  EXPECT_TRUE(maps(names, "libadplug")) << fm.err;
  for (const char* lib : {"libSDL2", "libfluidsynth", "libglib"})
    EXPECT_FALSE(maps(names, lib)) << lib;

  auto music = run_quorvex(kSoundfontPlays, dir.str(), true, env);
  ASSERT_EQ(music.status, 0) << music.err;
  names = mapped(music.err);
  EXPECT_TRUE(maps(names, "libfluidsynth.so.3"));  // and SDL2 with it: FluidSynth needs it
}

TEST(Libraries, AMissingLibraryIsOneLineNamingItsPackageAndStatusTwo) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string display, soname, package;
  };
  const Case cases[] = {
      {{"--start", kStart}, "DISPLAY=:0", "libSDL2-2.0.so.0", "libsdl2-2.0-0"},  // a window
      {kSoundfontPlays, "DISPLAY=", "libfluidsynth.so.3", "libfluidsynth3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soname);
    auto r = run_quorvex(c.args, dir.str(), true,
                         {std::string(pc::kLibraryDirVariable) + "=" + dir.file("no-libraries"),
                          "XDG_DATA_HOME=" + dir.file("data"), c.display});
    EXPECT_EQ(r.status, 2) << r.err;
    int said = 0;
    for (const auto& line : lines_of(r.err)) {
      if (line.find(c.soname) == std::string::npos) continue;
      ++said;
      EXPECT_NE(line.find("install the Debian package " + c.package), std::string::npos) << line;
    }
    EXPECT_EQ(said, 1) << r.err;
  }
}

}  // namespace
