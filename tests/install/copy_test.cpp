// SPDX-License-Identifier: GPL-2.0-or-later
// The copy engine over folder and image floppies: the installed tree byte for byte, split
// files, the prompts and their signal, both bars and the percentage, and every stop.
#include "install/copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "pc/drives.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "support/disk_sets.h"
#include "support/glyphs.h"
#include "support/key_presses.h"
#include "support/machine_test.h"
#include "support/screen_text.h"
#include "support/step_host.h"
#include "text/chi.h"
#include "texts/install_copy.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

// Runs ReInstall over small floppy sets built in a scratch folder and checks what lands in hd/QEL,
// what the screen shows and which tones were played. A test writes disks with disk(), mounts them
// with machine(), fills host.steps and calls install(). The steps are callbacks taken in order as
// the installer waits for a key: feed() answers a disk prompt, and look() inspects the screen and
// then lets the run go on. Results captured by the steps are checked after install() returns.
// VolumeFile is the name and content of one file on a floppy.
struct VolumeFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

class CopyEngine : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Screen text is compared by its glyphs, so nothing can be matched until these files are
    // loaded.
    ASSERT_TRUE(load_glyph_files(demo_start_dir()));
    pc::set_host(&host);
    fs::create_directories(dir / "hd" / "QEL");
  }
  void disk(int k, const std::vector<std::uint8_t>& cat, const std::vector<VolumeFile>& files) {
    fs::path d = dir / ("d" + std::to_string(k));
    fs::create_directories(d);
    // Disks count from 1 but their catalogues from 0: disk 1 holds DISK0.INF.
    write_file(d / ("DISK" + std::to_string(k - 1) + ".INF"), cat);
    for (const auto& f : files) write_file(d / f.name, f.bytes);
  }
  // hd_options is appended to the hard disk setting, as in ",free=70000B", which limits the space
  // on C:. All three floppy folders are named here, so tests write even the disks they expect not
  // to reach.
  void machine(const std::string& hd_options = "") {
    pc::MachineOptions o;
    o.floppies = {"A=" + (dir / "d1").string() + "," + (dir / "d2").string() + "," +
                  (dir / "d3").string()};
    o.hard_disks = {"C=" + (dir / "hd").string() + hd_options};
    o.start_dir = dir.path().string();
    ASSERT_EQ(pc::configure_drives(o), "");
  }
  // The prompt for disk k (from 1): put it in and press a key.
  std::function<void()> feed(int k) {
    return [k] {
      // Disk 1 is in the drive from the start, so it needs no swap.
      if (k > 1) pc::insert_floppy('A', k);
      press({kEnterKey});
    };
  }
  // Ends with Enter because the installer is waiting for a key when a step runs.
  std::function<void()> look(std::function<void()> at) {
    return [at] {
      at();
      press({kEnterKey});
    };
  }
  void install() {
    char source[4] = {'A', 0}, target[4] = {'C', 0};
    hal2all(source);
    hal2all(target);
    ReInstall(source, target, "\\QEL");
  }
  // Rising tones of the completion signal, and double beeps, in the speaker's log.
  static int count_tone_runs(std::initializer_list<unsigned> run) {
    const auto& t = pc::speaker().tones();
    std::vector<unsigned> f;
    for (const auto& tone : t) f.push_back(tone.frequency_hz);
    std::vector<unsigned> want(run);
    int n = 0;
    // Adding on the left keeps the unsigned bound from wrapping when the log is shorter than the
    // run.
    for (std::size_t i = 0; i + want.size() <= f.size(); ++i) {
      if (std::equal(want.begin(), want.end(), f.begin() + static_cast<std::ptrdiff_t>(i))) {
        ++n;
        // With the loop's own step this skips the whole match, so runs do not overlap: 800, 0 four
        // times counts as two double beeps, not three.
        i += want.size() - 1;
      }
    }
    return n;
  }
  static int beep_waits() { return count_tone_runs({800, 0, 800, 0}); }
  static int beep_finishes() { return count_tone_runs({800, 1000, 1200, 0}); }
  fs::path installed(const std::string& name) { return dir / "hd" / "QEL" / name; }

  StepHost host;
  ScratchDir dir{"copy"};
};

TEST_F(CopyEngine, InstallsTheTreeJoiningAFileThatRunsOverAllThreeDisks) {
  auto a = pattern_bytes(500, 1), b = pattern_bytes(47123, 2), c = pattern_bytes(33, 3);
  // The 47,123 bytes are cut after 40,000 and 47,000, leaving 7000 for the second disk and 123 for
  // the third.
  auto b1 = std::vector<std::uint8_t>(b.begin(), b.begin() + 40000);
  auto b2 = std::vector<std::uint8_t>(b.begin() + 40000, b.begin() + 47000);
  auto b3 = std::vector<std::uint8_t>(b.begin() + 47000, b.end());
  // Split mark 255 says the disk's last file continues on the next disk; the third disk's 0 ends
  // it. The extension "..." leaves C without one.
  disk(1, catalogue(2, 255, {{"EXE", 500}, {"DAT", 40000}}), {{"A.000", a}, {"B.001", b1}});
  disk(2, catalogue(1, 255, {{"DAT", 7000}}), {{"B.001", b2}});
  disk(3, catalogue(2, 0, {{"DAT", 123}, {"...", 33}}), {{"B.001", b3}, {"C.002", c}});
  machine();
  bool done_text = false, full_bar = false;
  host.steps = {feed(1), feed(2), feed(3), look([&] {
                  done_text = shows_text(InstallDone, 215, 230, 11, 14);
                  full_bar = area_is(187, 267, 433, 283, 13);
                })};
  install();
  EXPECT_TRUE(done_text);
  EXPECT_EQ(read_file(installed("A.EXE")), a);
  EXPECT_EQ(read_file(installed("B.DAT")), b);
  EXPECT_EQ(read_file(installed("C")), c);
  // Three files, not five: the three pieces of B.001 became one.
  EXPECT_EQ(folder_files(dir / "hd" / "QEL").size(), 3u);
  EXPECT_EQ(beep_waits(), 3);
  EXPECT_EQ(beep_finishes(), 1);
}

TEST_F(CopyEngine, TwentyVolumeFilesStepThePercentageByFiveToAHundred) {
  std::vector<VolumeFile> files[3];
  std::vector<CatalogueRow> rows[3];
  // 7 of 20 files is 35% and 7 + 4 = 11 is 55%, so the prompts for disks 2 and 3 show those
  // figures.
  int per_disk[3] = {7, 4, 9};
  int v = 0;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < per_disk[k]; ++i, ++v) {
      char name[16];
      std::snprintf(name, sizeof name, "F%d.%03d", v % 100, v % 1000);
      files[k].push_back({name, pattern_bytes(1000 + 10 * v, v)});
      // The catalogued size must equal the file's length, or the copy stops with SizeWrong.
      rows[k].push_back({"BIN", static_cast<std::uint32_t>(1000 + 10 * v)});
    }
  for (int k = 0; k < 3; ++k) disk(k + 1, catalogue(per_disk[k], 0, rows[k]), files[k]);
  machine();
  bool at35 = false, at55 = false, at100 = false, bar_full = false;
  bool bar_at_35 = false;
  host.steps = {feed(1),
                [&] {
                  at35 = shows_text("35%", 245, 300, 11, 14);
                  // 7 files of 12.3 pixels: the overall bar ends at trunc(180 + 86.1 + 7) = 273.
                  bar_at_35 = area_is(187, 327, 273, 343, 13) && area_is(274, 327, 433, 343, 14);
                  feed(2)();
                },
                [&] {
                  at55 = shows_text("55%", 245, 300, 11, 14);
                  feed(3)();
                },
                look([&] {
                  at100 = shows_text("100%", 245, 300, 11, 14);
                  // Twenty float steps of 12.3 end at 432.9998: the last column stays empty.
                  bar_full = area_is(187, 327, 432, 343, 13) && area_is(433, 327, 433, 343, 14);
                })};
  install();
  EXPECT_TRUE(at35);
  EXPECT_TRUE(bar_at_35);
  EXPECT_TRUE(at55);
  EXPECT_TRUE(at100);
  EXPECT_TRUE(bar_full);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(fs::file_size(installed("F" + std::to_string(i) + ".BIN")), 1000u + 10 * i);
}

TEST_F(CopyEngine, ADiskWithNoFilesIsAskedForAndSkipped) {
  auto a = pattern_bytes(10, 1), z = pattern_bytes(20, 2);
  disk(1, catalogue(1, 0, {{"EXE", 10}}), {{"A.000", a}});
  // A count of 0 is a valid catalogue, so the disk is still asked for with its signal, and copying
  // goes on to the next.
  disk(2, catalogue(0, 0, {}), {});
  disk(3, catalogue(1, 0, {{"DAT", 20}}), {{"Z.001", z}});
  machine();
  bool done = false;
  host.steps = {feed(1), feed(2), feed(3),
                look([&] { done = shows_text(InstallDone, 215, 230, 11, 14); })};
  install();
  EXPECT_TRUE(done);
  EXPECT_EQ(read_file(installed("A.EXE")), a);
  EXPECT_EQ(read_file(installed("Z.DAT")), z);
  EXPECT_EQ(beep_waits(), 3);
}

// Each stop: its message on the stop panel, no completion, and what was written before it.
TEST_F(CopyEngine, StopsWithAMessageAndNeverShowsTheCompletion) {
  struct Case {
    const char* what;
    // The first argument is the count written in the header, the second the split mark. The case
    // with count 3 and two rows needs 30 bytes but has 22, so the catalogue is refused before any
    // copying.
    std::vector<std::uint8_t> cat1;
    std::vector<VolumeFile> files1;
    std::string hd_options;
    const char* message;
    int x;
    std::vector<std::string> left;  // destination files that exist after the stop
  } cases[] = {
      {"missing volume number",
       catalogue(2, 0, {{"EXE", 10}, {"DAT", 10}}),
       {{"A.000", pattern_bytes(10, 1)}},
       "",
       FilesMissing,
       230,
       {"A.EXE"}},
      {"size off by one",
       catalogue(2, 0, {{"EXE", 10}, {"DAT", 1000}}),
       {{"A.000", pattern_bytes(10, 1)}, {"B.001", pattern_bytes(1001, 2)}},
       "",
       SizeWrong,
       200,
       {"A.EXE"}},
      {"rows beyond the catalogue's bytes",
       catalogue(3, 0, {{"EXE", 10}, {"DAT", 10}}),
       {{"A.000", pattern_bytes(10, 1)}, {"B.001", pattern_bytes(10, 2)}},
       "",
       CatalogueFaulty,
       230,
       {}},
      {"a destination name DOS cannot hold",
       catalogue(1, 0, {{"E*E", 10}}),
       {{"A.000", pattern_bytes(10, 1)}},
       "",
       TargetUncreatable,
       230,
       {}},
      // A separator in the extension would make the name a folder's: DOS creates nothing.
      {"an extension \\..",
       catalogue(2, 0, {{"EXE", 10}, {"\\..", 10}}),
       {{"A.000", pattern_bytes(10, 1)}, {"B.001", pattern_bytes(10, 2)}},
       "",
       TargetUncreatable,
       230,
       {"A.EXE"}},
      {"an extension ..\\",
       catalogue(1, 0, {{"..\\", 10}}),
       {{"A.000", pattern_bytes(10, 1)}},
       "",
       TargetUncreatable,
       230,
       {}},
      {"an extension /..",
       catalogue(1, 0, {{"/..", 10}}),
       {{"A.000", pattern_bytes(10, 1)}},
       "",
       TargetUncreatable,
       230,
       {}},
      {"a full disk",
       catalogue(1, 0, {{"DAT", 100000}}),
       {{"A.000", pattern_bytes(100000, 1)}},
       ",free=70000B",
       TargetFull,
       230,
       {"A.DAT"}},
  };
  for (const Case& c : cases) {
    // All cases share one fixture object, so this gives each one a fresh machine.
    SetUp();
    // disk() writes over what is there without clearing it, so an earlier case's B.001 could
    // otherwise turn up in a later one.
    fs::remove_all(dir / "d1");
    disk(1, c.cat1, c.files1);
    disk(2, catalogue(0, 0, {}), {});
    disk(3, catalogue(0, 0, {}), {});
    machine(c.hd_options);
    bool said = false, panel = false;
    host.next = 0;
    host.steps = {feed(1), look([&] {
                    said = shows_text(c.message, c.x, 200, 11, 14);
                    panel = pc::vga().pixel(220, 190) == 12;
                  })};
    install();
    EXPECT_TRUE(said) << c.what;
    EXPECT_TRUE(panel) << c.what;
    EXPECT_EQ(host.next, 2u) << c.what << ": no prompt or completion after the stop";
    EXPECT_EQ(beep_finishes(), 0) << c.what;
    auto left = folder_files(dir / "hd" / "QEL");
    // Fatal on purpose: the loop below indexes both lists by the same i.
    ASSERT_EQ(left.size(), c.left.size()) << c.what;
    for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i].first, c.left[i]) << c.what;
    // qdiskset stops where the installer does (it cannot know the hard disk's free space).
    if (c.hd_options.empty()) {
      fs::remove_all(dir / "x");
      auto x = run_command(std::string(QDISKSET_EXE) + " extract --force -q -o " +
                           quoted(dir / "x") + " " + quoted(dir / "d1") + " " + quoted(dir / "d2") +
                           " " + quoted(dir / "d3") + " 2>&1");
      EXPECT_EQ(x.status, 1) << c.what << ": " << x.output;
      std::vector<std::string> extracted;
      for (const auto& [name, bytes] : folder_files(dir / "x")) extracted.push_back(name);
      EXPECT_EQ(extracted, c.left) << c.what << ": " << x.output;
    }
    // Leftovers would be counted in the next case's file list.
    fs::remove_all(dir / "hd" / "QEL");
    fs::create_directories(dir / "hd" / "QEL");
  }
}

TEST_F(CopyEngine, AWrongDiskBringsThePromptBackWithoutTheSignal) {
  disk(1, catalogue(1, 0, {{"EXE", 10}}), {{"A.000", pattern_bytes(10, 1)}});
  disk(2, catalogue(1, 0, {{"DAT", 10}}), {{"B.001", pattern_bytes(10, 2)}});
  disk(3, catalogue(0, 0, {}), {});
  machine();
  int waits_before_retry = -1;
  bool prompt_again = false;
  // The second step presses Enter without a swap, so the installer finds disk 1 where it wants
  // disk 2.
  host.steps = {feed(1), [&] { press({kEnterKey}); },  // disk 1 is still in the drive
                [&] {
                  waits_before_retry = beep_waits();
                  prompt_again =
                      shows_text(InsertDisk, 240, 220, 11, 14) && shows_text("2", 305, 220, 11, 14);
                  feed(2)();
                },
                feed(3), [&] { press({kEnterKey}); }};
  install();
  EXPECT_TRUE(prompt_again);
  // One signal for disk 1 and one for disk 2; asking for disk 2 again adds none. Disk 3 makes the
  // third.
  EXPECT_EQ(waits_before_retry, 2);
  EXPECT_EQ(beep_waits(), 3);
  EXPECT_EQ(read_file(installed("B.DAT")), pattern_bytes(10, 2));
}

TEST_F(CopyEngine, AFortyThousandByteFileFillsItsBarTo388ThenTo433) {
  // A folder set copies the file whole: the bar ends at 433. An image whose cluster chain
  // ends after 32768 bytes stops the copy after the first block, with the bar at 388.
  auto v = pattern_bytes(40000, 7);
  fs::create_directories(dir / "game");
  write_file(dir / "game" / "V.DAT", v);
  auto built = run_command(std::string(QDISKSET_EXE) + " build --images " + quoted(dir / "game") +
                           " " + quoted(dir / "set") + " 2>&1");
  ASSERT_EQ(built.status, 0) << built.output;
  // The image: DISK0.INF in cluster 2, V.000 from cluster 3 on; end the chain at its 64th.
  fs::path img = dir / "set" / "disk1.img";
  std::vector<std::uint8_t> bytes = read_file(img);
  // Both copies of the FAT are changed, the first after the boot sector and the second 9 sectors
  // later, so that they agree.
  for (std::size_t fat : {512u, 512u + 9 * 512}) {
    // A cluster is 512 bytes, so 64 of them, 3 to 66, hold 32,768 bytes. At 12 bits an entry,
    // cluster 66 sits at byte 99 of the table.
    std::uint32_t n = 3 + 63;
    std::size_t at = fat + n * 3 / 2;
    bytes[at] = 0xFF;  // n is even: its entry is this byte and the low half of the next
    // OR keeps the high four bits, which belong to cluster 67's entry; the twelve bits of entry 66
    // become 0xFFF, the end of a chain.
    bytes[at + 1] = static_cast<std::uint8_t>(bytes[at + 1] | 0x0F);
  }
  write_file(dir / "short.img", bytes);
  pc::MachineOptions o;
  o.floppies = {"A=" + (dir / "short.img").string()};
  o.hard_disks = {"C=" + (dir / "hd").string()};
  o.start_dir = dir.path().string();
  ASSERT_EQ(pc::configure_drives(o), "");
  // The bar spans 246 pixels from 187: 32,768 / 40,000 of that is 201.5, and 187 + 201.5 truncates
  // to 388.
  bool at388 = false;
  host.steps = {feed(1), look([&] {
                  at388 = area_is(187, 267, 388, 283, 13) && area_is(389, 267, 433, 283, 14);
                })};
  install();
  EXPECT_TRUE(at388);
  EXPECT_TRUE(shows_text(SourceUnreadable, 230, 200, 11, 14));

  // Whole, the file's bar reaches 433; the next file's missing volume stops the run there.
  SetUp();
  host.next = 0;
  // Clears what the stopped copy left, so the comparison at the end tests the second copy.
  fs::remove(installed("V.DAT"));
  // The second row, of 5 bytes, has no volume on the disk, which makes the run stop and wait while
  // the first file's full bar is still on screen.
  disk(1, catalogue(2, 0, {{"DAT", 40000}, {"DAT", 5}}), {{"V.000", v}});
  disk(2, catalogue(0, 0, {}), {});
  disk(3, catalogue(0, 0, {}), {});
  machine();
  bool at433 = false;
  host.steps = {feed(1), look([&] { at433 = area_is(187, 267, 433, 283, 13); })};
  install();
  EXPECT_TRUE(at433);
  EXPECT_EQ(read_file(installed("V.DAT")), v);
}

}  // namespace
