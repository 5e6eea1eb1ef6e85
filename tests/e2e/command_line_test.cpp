// SPDX-License-Identifier: GPL-2.0-or-later
// The executable's command line: bad input ends with status 2 and one line naming what is
// wrong before anything is drawn or written; help and version tell the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/screenshot.h"
#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using qtest::lines_of;
using qtest::run_quorvex;

// Each bad command line runs in the same temporary folder, whose path also opens the expected
// messages that show a relative path made absolute. A case passes when the status is 2, standard
// error holds a single line starting with the expected text, and no end.png has appeared.
TEST(CommandLine, BadInputEndsWithStatus2AndOneLine) {
  qtest::TempDir dir;
  // The unknown key stands on the second line of its script, so the expected message starts with
  // bad.txt:2, while the snap in snaps.txt is on its first line and gives snaps.txt:1.
  dir.write("bad.txt", "key Enter\nkey Foo\n");
  dir.write("snaps.txt", "snap nowhere/a.png\n");
  std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    std::string says;  // the message starts with this after "quorvex-setup: "
  } cases[] = {
      {{"--headless", "--script", "bad.txt"}, "bad.txt:2: unknown key 'Foo'"},
      {{"--headless", "--script", "none.txt"}, "none.txt: cannot read the run script"},
      {{"--headless", "--script", "snaps.txt"}, "snaps.txt:1: snap " + d + "/nowhere/a.png"},
      {{"--headless", "--screenshot", "no/end.png"}, d + "/no/end.png: the directory"},
      {{"--headless", "--screenshot", "."}, d + "/.: is a directory"},
      {{"--headless", "--audio-out", "no/a.wav"}, d + "/no/a.wav: cannot create the audio file"},
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{"--script"}, "--script needs a value: FILE"},
      {{"--hd", "--headless"}, "--hd has no value: --headless is an option of its own"},
      {{"--headless", "--start", "bad.txt"}, "--start bad.txt: not a folder"},
      {{"--headless", "--start", "none"}, "--start none: no such folder"},
      {{"--headless", "--start", "."}, d + "/asc.1: no such glyph file in the folder --start"},
      {{"--headless", "--music-volume", "101"}, "--music-volume: Value 101 not in range 0 to"},
      {{"--headless", "--speaker-volume", "-1"}, "--speaker-volume: Value -1 not in range 0"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    // A case without a screenshot of its own gets one, so that a run that went on to draw would
    // leave a file to find. The pair goes in front, value first and then the option, because
    // {"--script"} must stay last: an option after it would no longer test a value missing at the
    // end of the line.
    if (std::find(args.begin(), args.end(), "--screenshot") == args.end()) {
      args.insert(args.begin(), "end.png");
      args.insert(args.begin(), "--screenshot");
    }
    auto run = run_quorvex(args, d);
    EXPECT_EQ(run.status, 2) << c.says;
    auto lines = lines_of(run.err);
    // An assertion that stops the test, since lines[0] is read next and would not exist if the
    // program had printed nothing.
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // rfind with position 0 can only match at the very start, so this is a prefix test. The rest
    // of the line stays free, such as the upper bound after "not in range 0 to".
    EXPECT_EQ(lines[0].rfind("quorvex-setup: " + c.says, 0), 0u) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("end.png"))) << "drawn before the check";
  }
}

TEST(CommandLine, WithoutADisplayTheWindowCannotOpen) {
  qtest::TempDir dir;
  auto run = run_quorvex({"--screenshot", "end.png"}, dir.path().string(), true);
  EXPECT_EQ(run.status, 2);
  // The whole of standard error is compared, final line break included, so one extra line from a
  // library or any rewording of the message fails here.
  EXPECT_EQ(run.err,
            "quorvex-setup: no display to open the window on (no DISPLAY or WAYLAND_DISPLAY); "
            "run headless with a run script of its keys (--headless --script FILE), or try "
            "--demo\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("end.png")));
}

TEST(CommandLine, WindowThatCannotOpenLeavesNoOutputsBehind) {
  qtest::TempDir dir;
  // With DISPLAY set, the run gets past the "no display" message of the test above and fails in
  // opening the window itself, at a point where both outputs have already been asked for.
  auto run = run_quorvex({"--screenshot", "end.png", "--audio-out", "a.wav"}, dir.str(), true,
                         {"DISPLAY=:4093"});  // a display that is not there
  EXPECT_EQ(run.status, 2);
  // SDL and a sanitizer build may add lines of their own around ours.
  auto lines = lines_of(run.err);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("quorvex-setup: cannot open the window: ", 0) == 0;
  })) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("end.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.wav")));
}

TEST(CommandLine, WindowWithoutAnAudioDeviceSaysSoInOurLineAlone) {
  // A real window has to open here, so the test is skipped unless X11 or Wayland is announced in
  // the environment.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  qtest::TempDir dir;
  // These keys bring the program to its own end with status 0; the runs below whose input gives
  // out end with 4 instead.
  dir.write("quit.txt", "key Down x2\nkey Enter\n");
  // Without a device the card does not start, unless --audio-out gives the sound a place.
  struct Case {
    std::vector<std::string> extra;
    const char* then;
  } cases[] = {{{}, "; the sound card will not start"},
               {{"--audio-out", "a.wav"}, "; the sound goes only to --audio-out"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.then);
    std::vector<std::string> args = {"--start", qtest::demo_start_dir(), "--script", "quit.txt"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // An ALSA device that no machine has: libasound would complain of it on standard error.
    // The software renderer keeps a GL driver, and the leaks a sanitizer sees in it, out.
    auto run = run_quorvex(args, dir.str(), false,
                           {"SDL_AUDIODRIVER=alsa", "AUDIODEV=quorvex-no-such-device",
                            "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
    EXPECT_EQ(run.status, 0) << run.err;
    auto lines = lines_of(run.err);
    // Exactly one line must both start with the prefix and contain the consequence for this case.
    // The reason between the two is not compared.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                              return l.rfind("quorvex-setup: no audio output: ", 0) == 0 &&
                                     l.find(c.then) != std::string::npos;
                            }),
              1)
        << run.err;
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("ALSA lib", 0) == 0;
    })) << run.err;
  }
  // Both cases share the folder, but only the second asks for a.wav. RIFF is the four-byte tag
  // that opens a WAV file.
  EXPECT_EQ(dir.read("a.wav").substr(0, 4), "RIFF");
}

TEST(CommandLine, HeadlessRunWithoutInputEndsWith4AndLeavesItsScreenshot) {
  qtest::TempDir dir;
  // The copies make the temporary folder serve as the start folder as well as the place where the
  // outputs land.
  for (const char* f : {"asc.1", "spc.1", "std.1", "word", "game.pcx"})  // the program needs them
    std::filesystem::copy_file(qtest::demo_start_dir() + "/" + f, dir.path() / f);
  std::vector<std::string> args = {"--headless",   "--start", dir.path().string(),
                                   "--screenshot", "end.png", "--audio-out",
                                   "a.wav"};
  for (const auto& a : qtest::demo_media(dir.str())) args.push_back(a);
  auto run = run_quorvex(args, dir.path().string(), true);
  // No script is given, so a headless run has no keys to wait for. It ends with 4, not the 2 of a
  // bad command line, and its outputs must still be complete.
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
  auto img = host::read_indexed_png(dir.file("end.png"));
  EXPECT_EQ(img.error, "");
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 480);
  EXPECT_EQ(img.palette.size(), 16u);
  // 44 bytes is the size of a plain WAV header, so a recording without a single sample passes too.
  EXPECT_GE(std::filesystem::file_size(dir.file("a.wav")), 44u);
}

TEST(CommandLine, HelpAndVersion) {
  qtest::TempDir dir;
  auto help = run_quorvex({"--help"}, dir.path().string());
  EXPECT_EQ(help.status, 0);
  // The last two entries are not options: the help must also explain the exit statuses, 255 among
  // them.
  for (const char* option :
       {"--start", "--floppy", "--floppy-type", "--hd", "--headless", "--script", "--screenshot",
        "--audio-out", "--midi-device", "--fm-bank", "--soundfont", "--launcher", "--demo",
        "--version", "Exit status", "255"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // CLI11's own words about how options go together are none of the reader's business.
  for (const char* word : {"Excludes:", "Needs:"})
    EXPECT_EQ(help.out.find(word), std::string::npos) << word;
  // m.ini is never created, yet the message must be about the two options contradicting each
  // other, not about a file that cannot be found.
  auto both = run_quorvex({"--config", "m.ini", "--no-config"}, dir.path().string());
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err, "quorvex-setup: --config and --no-config: give one of them\n");
  auto version = run_quorvex({"--version"}, dir.path().string());
  EXPECT_EQ(version.status, 0);
  // The version first, then the licence, the source and the libraries with their licences.
  EXPECT_EQ(version.out.rfind("quorvex-setup " QUORVEX_VERSION "\nLicence: GPL-2.0-or-later.", 0),
            0u)
      << version.out;
  for (const char* part : {"Complete source: ", "  zlib ", ": Zlib\n", "  AdPlug ",
                           ": LGPL-2.1-or-later\n", "  SDL2 ", "licenses.txt"})
    EXPECT_NE(version.out.find(part), std::string::npos) << part << " in " << version.out;
}

}  // namespace

namespace {

// Binary mode and the stream buffer iterators keep every byte, white space included. A file that
// cannot be opened gives an empty string.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(HeadlessRun, ScriptSnapsAndSoundAreTheSameOnEveryRun) {
  std::string png[2], wav[2];
  // Each round has a new folder, so nothing carries over from the first run to the second. The
  // bytes are kept outside the loop to be compared once both runs are done.
  for (int i = 0; i < 2; ++i) {
    qtest::TempDir dir;
    dir.write("s.txt", "snap first.png\nwait 1000\n");
    auto run = run_quorvex({"--headless", "--start", qtest::demo_start_dir(), "--script", "s.txt",
                            "--audio-out", "a.wav", "--screenshot", "end.png"},
                           dir.str(), true);
    EXPECT_EQ(run.status, 4) << run.err;
    // The snap taken by the script is only checked for being readable and 640 wide; the byte
    // comparison below uses the final screenshot.
    auto img = host::read_indexed_png(dir.file("first.png"));
    ASSERT_EQ(img.error, "");
    EXPECT_EQ(img.width, 640);
    png[i] = bytes_of(dir.file("end.png"));
    wav[i] = bytes_of(dir.file("a.wav"));
    // The last wait passes before the run ends: at least a second of sound.
    ASSERT_GE(wav[i].size(), 44u + 44100u * 4);
    // The data length is stored low byte first at offsets 40 to 43. One second is 44100 * 4 =
    // 176400 bytes, stored as 10 B1 02 00 in hexadecimal. Without the cast to an unsigned byte, B1
    // would turn negative where char is signed and spoil the sum. The size assertion above keeps
    // these offsets inside the string.
    std::uint32_t data = static_cast<std::uint8_t>(wav[i][40]) |
                         static_cast<std::uint8_t>(wav[i][41]) << 8 |
                         static_cast<std::uint8_t>(wav[i][42]) << 16 |
                         static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[i][43])) << 24;
    // The header must account for everything after its 44 bytes, so a length left at a provisional
    // value when the run ends is caught.
    EXPECT_EQ(data, wav[i].size() - 44);
  }
  EXPECT_EQ(png[0], png[1]);
  EXPECT_EQ(wav[0], wav[1]);
}

}  // namespace
