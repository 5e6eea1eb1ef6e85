// SPDX-License-Identifier: GPL-2.0-or-later
// What a run writes outside the emulated drives: a screenshot, a snap or a WAV file never goes
// through a device, fifo or directory, never into a link's target, and never costs a file that
// was there before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/screenshot.h"
#include "host/window/window_host.h"
#include "support/device_node.h"
#include "support/glyphs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using qtest::lines_of;
using qtest::run_quorvex;

// The screenshot and the audio file are named by options, the snap by a line of the run script, so
// their refusals are worded differently.
enum class Output { kScreenshot, kAudio, kSnap };

// A headless demo run (it ends with status 4 once the script has run out) writing the output
// to name, inside dir.
qtest::ProgramRun run_with_output(const qtest::TempDir& dir, Output kind, const std::string& name) {
  std::vector<std::string> args = {"--headless", "--start", qtest::demo_start_dir(), "--script",
                                   "s.txt"};
  // The snap stands on the second line of the script, which is why says() expects "s.txt:2:". This
  // file is rewritten by each call, and tree_of() leaves it out for that reason.
  dir.write("s.txt", kind == Output::kSnap ? "wait 200\nsnap " + name + "\n" : "wait 200\n");
  if (kind == Output::kScreenshot) args.insert(args.end(), {"--screenshot", name});
  if (kind == Output::kAudio) args.insert(args.end(), {"--audio-out", name});
  return run_quorvex(args, dir.str(), true);
}

// Builds the complete line, so that callers can compare all of the error output with it. The path
// is the full one, although the run was given only the bare name.
std::string says(Output kind, const qtest::TempDir& dir, const std::string& name,
                 const std::string& why) {
  std::string path = dir.file(name);
  switch (kind) {
    case Output::kScreenshot:
      return "quorvex-setup: " + path + ": " + why;
    case Output::kAudio:
      return "quorvex-setup: " + path + ": cannot create the audio file: " + why;
    case Output::kSnap:
      return "quorvex-setup: s.txt:2: snap " + path + ": " + why;
  }
  return {};
}

// Everything in the folder but the script, with what it is and holds.
std::vector<std::string> tree_of(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(e.path(), dir).string();
    if (name == "s.txt") continue;
    // symlink_status describes a link itself and not what it points to, so a link replaced by a
    // file shows up as a change.
    fs::file_status st = fs::symlink_status(e.path());
    std::string what = std::to_string(static_cast<int>(st.type()));
    // Only regular files are opened: opening a fifo to read would block until something opened it
    // for writing.
    if (st.type() == fs::file_type::regular) {
      std::ifstream in(e.path(), std::ios::binary);
      what += ":" + std::string((std::istreambuf_iterator<char>(in)), {});
    }
    out.push_back(name + " " + what);
  }
  // Directory iteration has no set order, so two lists of the same folder can be compared only
  // once sorted.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Outputs, TargetThatIsNotAPlainFileIsRefusedBeforeTheRun) {
  const Output kinds[] = {Output::kScreenshot, Output::kAudio, Output::kSnap};
  for (Output kind : kinds) {
    qtest::TempDir dir;
    dir.mkdir("folder");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    dir.write("locked", "kept");
    fs::permissions(dir.file("locked"), fs::perms::owner_read);
    // A device node of our own, where the host allows one (as root).
    bool device = qtest::device_node(dir) == dir.file("device");
    struct Case {
      std::string name, why;
    } cases[] = {
        {"device", "is a device, not a file"},
        {"pipe", "is a named pipe, not a file"},
        {"folder", "is a directory, not a file"},
        {"locked", "is read-only"},
    };
    // Taken once, after all the targets are made. Each refused run must leave exactly this tree,
    // which also rules out a leftover temporary file.
    auto before = tree_of(dir.path());
    for (const auto& c : cases) {
      if (c.name == "device" && !device) continue;
      auto run = run_with_output(dir, kind, c.name);
      // Status 2 is the refusal; a run that got through its script would have ended with 4.
      EXPECT_EQ(run.status, 2) << c.name << ": " << run.err;
      EXPECT_EQ(lines_of(run.err), std::vector<std::string>{says(kind, dir, c.name, c.why)});
      EXPECT_EQ(tree_of(dir.path()), before) << c.name;
    }
  }
}

TEST(Outputs, LinksAreReplacedByNameAndWhatTheyShareIsKept) {
  const Output kinds[] = {Output::kScreenshot, Output::kAudio, Output::kSnap};
  for (Output kind : kinds) {
    qtest::TempDir dir;
    dir.write("outside/target", "outside");
    dir.write("linked", "shared");
    // linked and hard are two names for the same file, so writing into hard in place would change
    // what linked holds.
    fs::create_hard_link(dir.file("linked"), dir.file("hard"));
    fs::create_symlink(dir.file("outside/target"), dir.file("soft"));
    for (const char* name : {"soft", "hard"}) {
      auto run = run_with_output(dir, kind, name);
      EXPECT_EQ(run.status, 4) << name << ": " << run.err;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file(name)))) << name;
      // 44 bytes is the length of a plain WAV header, so an audio file must hold some sound to
      // pass. The same bound serves for the pictures.
      EXPECT_GT(fs::file_size(dir.file(name)), 44u) << name;
    }
    EXPECT_EQ(dir.read("outside/target"), "outside");
    EXPECT_EQ(dir.read("linked"), "shared");
    if (kind != Output::kAudio) {
      EXPECT_EQ(host::read_indexed_png(dir.file("soft")).error, "");
    }
  }
}

// A run script may come from elsewhere: its snaps stay below the folder the program starts
// in, or replace a PNG file that is already there, and nothing else is touched.
TEST(Outputs, ASnapOutsideTheStartFolderReplacesOnlyAPng) {
  qtest::TempDir dir, away;
  dir.mkdir("here");
  away.write(".bashrc", "the user's settings");
  // This run is there to produce a real PNG, which is copied to away as the one file there that a
  // snap may replace.
  ASSERT_EQ(run_with_output(dir, Output::kSnap, "a.png").status, 4);
  fs::copy_file(dir.file("a.png"), away.file("old.png"));
  // A link below the start folder that leads out of it: names through here/away look local but end
  // up in away.
  fs::create_directory_symlink(away.path(), dir.path() / "here" / "away");
  const std::string refusal =
      ": a run script writes only below the folder the program started in (no .. or link "
      "leading out) or over a PNG file that is already there";
  // The name with dots climbs from here to dir and then to its parent, so x.png would land beside
  // dir; the last check of this test looks for it there.
  struct Case {
    std::string name;
    bool written;
  } cases[] = {
      {"here/new.png", true},        {dir.file("here/whole.png"), true},
      {away.file("old.png"), true},  {away.file(".bashrc"), false},
      {away.file("new.png"), false}, {"here/../../x.png", false},
      {"here/away/.bashrc", false},  {"here/away/new.png", false},
  };
  for (const auto& c : cases) {
    auto run = run_with_output(dir, Output::kSnap, c.name);
    // The message repeats the path with its dots and links unresolved; only a relative name gets
    // dir put in front.
    std::string path = c.name.front() == '/' ? c.name : dir.file(c.name);
    if (c.written) {
      EXPECT_EQ(run.status, 4) << c.name << ": " << run.err;
      EXPECT_EQ(host::read_indexed_png(path).error, "") << c.name;
    } else {
      EXPECT_EQ(run.status, 2) << c.name;
      EXPECT_EQ(lines_of(run.err),
                std::vector<std::string>{"quorvex-setup: s.txt:2: snap " + path + refusal});
    }
  }
  EXPECT_EQ(away.read(".bashrc"), "the user's settings");
  EXPECT_FALSE(away.exists("new.png"));
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "x.png"));
}

TEST(Outputs, MachineFileGoesThroughTheSameChecks) {
  qtest::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  dir.write("outside", "outside");
  fs::create_symlink(dir.file("outside"), dir.file("link.ini"));
  auto refused = run_quorvex({"--headless", "--write-config", "pipe"}, dir.str(), true);
  EXPECT_EQ(refused.status, 2);
  // Here the name appears as it was given, not as a full path as in says().
  EXPECT_EQ(lines_of(refused.err),
            std::vector<std::string>{"quorvex-setup: pipe: cannot be written: is a named pipe, "
                                     "not a file"});
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
  auto written = run_quorvex({"--headless", "--write-config", "link.ini"}, dir.str(), true);
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_FALSE(fs::is_symlink(dir.file("link.ini")));
  EXPECT_NE(dir.read("link.ini").find("headless"), std::string::npos);
  EXPECT_EQ(dir.read("outside"), "outside");
}

TEST(Outputs, WindowThatCannotOpenKeepsTheFilesThatWereThere) {
  qtest::TempDir dir;
  dir.write("a.wav", "older sound");
  dir.write("end.png", "older picture");
  // Comparing the whole tree shows both that the old contents are kept and that the failed start
  // left no new file behind.
  auto before = tree_of(dir.path());
  auto run = run_quorvex(
      {"--start", qtest::demo_start_dir(), "--screenshot", "end.png", "--audio-out", "a.wav"},
      dir.str(), true, {"DISPLAY=:4093"});  // a display that is not there
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(tree_of(dir.path()), before);
}

// Starts the program in a window in dir, its output thrown away; returns its process id.
pid_t start_in_window(const qtest::TempDir& dir, const std::vector<std::string>& args) {
  // The caller gets the id while the program is still running, so it can send a signal, and must
  // reap the child with waitpid. A failed fork gives -1, which callers have to check for.
  pid_t pid = ::fork();
  if (pid == 0) {
    // Done in the child, so the test's own working folder stays as it is. _exit skips the exit
    // handlers and buffered output inherited from the test process.
    if (::chdir(dir.str().c_str()) != 0) ::_exit(127);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // The pointers refer to the strings in args, which stay alive until execv replaces the
    // process. execv needs the closing null pointer to find the end.
    std::vector<char*> argv{const_cast<char*>(QUORVEX_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The software renderer keeps a GL driver, and the leaks a sanitizer sees in it, out.
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    ::execv(QUORVEX_EXE, argv.data());
    ::_exit(127);
  }
  return pid;
}

TEST(Outputs, SignalEndsTheRunWithItsStatusAfterTheOutputsAreFinished) {
  if (!host::display_available()) GTEST_SKIP() << "no display";
  // The statuses follow the shell's convention of 128 plus the signal number: SIGINT is 2, giving
  // 130, and SIGTERM is 15, giving 143.
  for (auto [sig, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    qtest::TempDir dir;
    dir.write("s.txt", "snap ready.png\n");  // then the program waits for a key for ever
    pid_t pid = start_in_window(dir, {"--start", qtest::demo_start_dir(), "--script", "s.txt",
                                      "--screenshot", "end.png", "--audio-out", "a.wav"});
    ASSERT_GT(pid, 0);
    // Waits at most 400 times 50 ms, or 20 seconds. The snap shows that the machine is running, so
    // the signal does not arrive during start-up.
    for (int i = 0; i < 400 && !dir.exists("ready.png"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(dir.exists("ready.png"));
    ::kill(pid, sig);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    // True only if the program ended by exiting; one killed by the signal itself would not have
    // finished its files.
    ASSERT_TRUE(WIFEXITED(wstatus)) << sig;
    EXPECT_EQ(WEXITSTATUS(wstatus), status);
    EXPECT_EQ(host::read_indexed_png(dir.file("end.png")).error, "");
    std::string wav = dir.read("a.wav");
    ASSERT_GE(wav.size(), 44u);
    // The size of the sound data, stored low byte first at offset 40. The casts to uint8_t keep a
    // byte of 0x80 or more from being sign-extended. Bytes 10 B1 02 00 (hex) give 0x2B110, or
    // 176400.
    std::uint32_t data = static_cast<std::uint8_t>(wav[40]) |
                         static_cast<std::uint8_t>(wav[41]) << 8 |
                         static_cast<std::uint8_t>(wav[42]) << 16 |
                         static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[43])) << 24;
    EXPECT_EQ(data, wav.size() - 44);
    // The four are s.txt, ready.png, end.png and a.wav.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4);  // no temporary left
  }
}

// SIGKILL cannot be caught, so nothing is finished or tidied up: what is on the disk at that
// moment has to be good enough.
TEST(Outputs, KilledRunKeepsTheOlderFileAndLeavesItsSoundPlayableBesideIt) {
  if (!host::display_available()) GTEST_SKIP() << "no display";
  qtest::TempDir dir;
  dir.write("a.wav", "older");
  dir.write("s.txt", "wait 1500\nsnap ready.png\n");  // more than a second of sound first
  pid_t pid = start_in_window(
      dir, {"--start", qtest::demo_start_dir(), "--script", "s.txt", "--audio-out", "a.wav"});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 400 && !dir.exists("ready.png"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(dir.exists("ready.png"));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(dir.read("a.wav"), "older");
  std::string part;
  // The unfinished sound is found by its extension. With no such file part stays empty and the
  // size check below fails.
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".part") part = dir.read(e.path().filename().string());
  // One second is 44100 times 4 bytes, or 176400; with the header the file must reach 176444.
  ASSERT_GE(part.size(), 44u + 44100u * 4);
  EXPECT_EQ(part.substr(0, 4), "RIFF");
  EXPECT_EQ(part.substr(8, 4), "WAVE");
  std::uint32_t data = static_cast<std::uint8_t>(part[40]) |
                       static_cast<std::uint8_t>(part[41]) << 8 |
                       static_cast<std::uint8_t>(part[42]) << 16 |
                       static_cast<std::uint32_t>(static_cast<std::uint8_t>(part[43])) << 24;
  EXPECT_GE(data, 44100u * 4);  // the header was brought up to date after the first second
  // The header may lag behind the sound already written, but must not claim more than the file
  // holds.
  EXPECT_LE(data, part.size() - 44);
}

}  // namespace
