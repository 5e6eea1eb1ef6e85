// SPDX-License-Identifier: GPL-2.0-or-later
// Whole scripted installations, headless, run as a user runs the program: from folder sets,
// qdiskset images and mtools images; new and existing directories; the hand-over on quitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/screenshot.h"
#include "support/disk_sets.h"
#include "support/fat_images.h"
#include "support/glyphs.h"
#include "support/machine_test.h"
#include "support/screen_text.h"
#include "texts/flow_installation.h"
#include "texts/install_copy.h"
#include "texts/install_pickers.h"

namespace fs = std::filesystem;

namespace {

using namespace qtest;

// The keys of an installation into the default path from three disks, the copy's end
// acknowledged, and quitting (the hand-over).
constexpr const char* kInstall =
    "key Enter\nkey Enter\nkey Enter\nkey Enter\n"  // menu, A:, C:, path
    "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\n"
    "snap done.png\nkey Enter\n";
constexpr const char* kQuit = "key Down x2\nkey Enter\n";

class Installation : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(load_glyph_files(demo_start_dir()));
    fs::create_directories(dir / "hd");
    // The game's hand-over, recorded: where it was started and with which arguments.
    write_file(dir / "record.sh",
               "#!/bin/sh\n{ pwd; echo \"$@\"; } > " + qtest::quoted(dir / "handover.txt") + "\n");
    fs::permissions(dir / "record.sh", fs::perms::owner_all);
  }
  // A game of 8 files, one big enough to be split over disks 1 and 2, and qel1.exe.
  void make_game() {
    fs::create_directories(dir / "game");
    write_file(dir / "game" / "QEL1.EXE", std::string("#!/bin/sh\necho game\n"));
    write_file(dir / "game" / "BIG.DAT", pattern_bytes(1700000, 1));
    for (int i = 0; i < 6; ++i)
      write_file(dir / "game" / ("PART" + std::to_string(i) + ".BIN"),
                 pattern_bytes(30000 + 4000 * i, 10 + i));
  }
  void build_set(const std::string& options) {
    auto r = run_command(std::string(QDISKSET_EXE) + " build " + options + " " +
                         qtest::quoted(dir / "game") + " " + qtest::quoted(dir / "set"));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  std::string floppy(const std::string& ext) {
    return "A=" + (dir / "set" / ("disk1" + ext)).string() + "," +
           (dir / "set" / ("disk2" + ext)).string() + "," +
           (dir / "set" / ("disk3" + ext)).string();
  }
  CommandResult run(const std::string& script, const std::string& floppies,
                    const std::string& hd_options = ",free=100M") {
    write_file(dir / "script.txt", script);
    return run_command("cd " + qtest::quoted(dir.path()) + " && " + qtest::quoted(QUORVEX_EXE) +
                       " --headless --start " + qtest::quoted(demo_start_dir()) + " --floppy " +
                       qtest::quoted(floppies) + " --hd " +
                       qtest::quoted("C=" + (dir / "hd").string() + hd_options) + " --launcher " +
                       qtest::quoted(dir / "record.sh") + " --script script.txt");
  }
  void expect_installed(const fs::path& where) {
    for (const auto& [name, bytes] : folder_files(dir / "game"))
      EXPECT_EQ(read_file(where / name), bytes) << name;
  }
  std::string handover() {
    std::ifstream in(dir / "handover.txt");
    std::string pwd, args;
    std::getline(in, pwd);
    std::getline(in, args);
    return pwd + " | " + args;
  }
  host::IndexedImage snap(const char* name) {
    return host::read_indexed_png((dir / name).string());
  }

  ScratchDir dir{"install"};
};

TEST_F(Installation, FromAFolderSetWithAFileSplitOverTwoDisksThenHandsOver) {
  make_game();
  build_set("");
  auto r = run(std::string(kInstall) + kQuit, floppy(""));
  EXPECT_EQ(r.status, 0) << r.output;
  expect_installed(dir / "hd" / "QEL");
  EXPECT_TRUE(image_shows_text(snap("done.png"), InstallDone, 215, 230, 11, 14));
  EXPECT_EQ(handover(), (dir / "hd" / "QEL").string() + " | QEL1.EXE");
}

TEST_F(Installation, FromQdisksetImagesWithHiddenAndReadOnlyVolumeFiles) {
  make_game();
  build_set("--images");
  // Disk 1 holds the first piece of BIG.DAT; the other files are on disk 2.
  for (const char* a :
       {"+h ::/PART1.002", "+r ::/PART3.004", "+s +h ::/QEL1.007", "+h ::/BIG.000"}) {
    auto m = run_command("MTOOLS_SKIP_CHECK=1 mattrib -i " +
                         qtest::quoted(dir / "set" / "disk2.img") + " " + a);
    ASSERT_EQ(m.status, 0) << a << ": " << m.output;
  }
  auto listed = run_command(std::string(QDISKSET_EXE) + " verify " + qtest::quoted(dir / "set"));
  ASSERT_EQ(listed.status, 0) << listed.output;
  auto r = run(std::string(kInstall) + kQuit, floppy(".img"));
  EXPECT_EQ(r.status, 0) << r.output;
  expect_installed(dir / "hd" / "QEL");
  EXPECT_EQ(handover(), (dir / "hd" / "QEL").string() + " | QEL1.EXE");
}

TEST_F(Installation, Big5NamedGameFilesInstallUnderTheirOwnUtf8Names) {
  make_game();
  // 遊戲 (B9 43 C0 B8) has a trail byte like 'C', 兀 (A4 61) one like 'a'.
  write_file(dir / "game" / "\u904A\u6232.DAT", pattern_bytes(5000, 40));
  write_file(dir / "game" / "\u5140.TXT", std::string("wu\n"));
  for (const char* form : {"", "--images"}) {
    SCOPED_TRACE(*form ? "images" : "folders");
    fs::remove_all(dir / "set");
    fs::remove_all(dir / "hd" / "QEL");
    build_set(form);
    auto r = run(std::string(kInstall) + kQuit, floppy(*form ? ".img" : ""));
    EXPECT_EQ(r.status, 0) << r.output;
    expect_installed(dir / "hd" / "QEL");
    EXPECT_EQ(folder_files(dir / "hd" / "QEL").size(), folder_files(dir / "game").size());
  }
}

TEST_F(Installation, FromMtoolsImagesWithAFileOverAllThreeDisks) {
  auto big = pattern_bytes(4000, 5);
  auto piece = [&](std::size_t from, std::size_t n) {
    return std::string(big.begin() + static_cast<std::ptrdiff_t>(from),
                       big.begin() + static_cast<std::ptrdiff_t>(from + n));
  };
  auto cat = [](int n, int split, std::vector<CatalogueRow> rows) {
    auto b = catalogue(n, split, rows);
    return std::string(b.begin(), b.end());
  };
  fs::create_directories(dir / "set");
  make_image(dir / "set" / "disk1.img", {{"DISK0.INF", cat(2, 255, {{"EXE", 3}, {"DAT", 1000}})},
                                         {"QEL1.000", "abc"},
                                         {"WORLD.001", piece(0, 1000)},
                                         {"WORLD.001", "", "+h +r"}});
  make_image(dir / "set" / "disk2.img", {{"DISK1.INF", cat(1, 255, {{"DAT", 2000}})},
                                         {"WORLD.001", piece(1000, 2000)},
                                         {"WORLD.001", "", "+s"}});
  make_image(dir / "set" / "disk3.img", {{"DISK2.INF", cat(2, 0, {{"DAT", 1000}, {"H..", 2}})},
                                         {"WORLD.001", piece(3000, 1000)},
                                         {"NOTE.002", "hi"}});
  auto r = run(std::string(kInstall) + kQuit, floppy(".img"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read_file(dir / "hd" / "QEL" / "WORLD.DAT"), big);
  EXPECT_EQ(read_file(dir / "hd" / "QEL" / "QEL1.EXE"), std::vector<std::uint8_t>({'a', 'b', 'c'}));
  EXPECT_EQ(read_file(dir / "hd" / "QEL" / "NOTE.H"), std::vector<std::uint8_t>({'h', 'i'}));
}

TEST_F(Installation, AnExistingDirectoryAnsweredNoGoesBackToThePathAndYesEmptiesIt) {
  make_game();
  build_set("");
  fs::create_directories(dir / "hd" / "QEL" / "SAVES");
  write_file(dir / "hd" / "QEL" / "OLD.TXT", std::string("old"));
  write_file(dir / "hd" / "QEL" / "SAVES" / "GAME1.SAV", std::string("kept"));
  // No: back to the path, which becomes \QEL2, a new directory.
  auto no =
      run("key Enter\nkey Enter\nkey Enter\nkey Enter\nsnap question.png\nkey x\nkey n\n"
          "snap path-again.png\ntype 2\nkey Enter\n"
          "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\nkey Enter\n" +
              std::string(kQuit),
          floppy(""));
  EXPECT_EQ(no.status, 0) << no.output;
  EXPECT_TRUE(image_shows_text(snap("question.png"), AskOverwrite, 202, 244, 11, 14));
  EXPECT_TRUE(image_shows_text(snap("path-again.png"), "\\QEL", 220, 244, 11, 14));
  expect_installed(dir / "hd" / "QEL2");
  EXPECT_EQ(folder_files(dir / "hd" / "QEL").size(), 1u);
  EXPECT_EQ(handover(), (dir / "hd" / "QEL2").string() + " | QEL1.EXE");

  // Yes, then N in the disk-error dialogue at the first disk: the closing line does not say
  // only that nothing was copied, as the old files are gone.
  auto cut = run("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey y\neject A:\nkey Enter\nkey n\n",
                 floppy(""));
  EXPECT_EQ(cut.status, 3) << cut.output;
  EXPECT_NE(cut.output.find("quorvex-setup: the installation did not finish; nothing was copied "
                            "yet, and the folder's old files were deleted (Y at the overwrite "
                            "question)\n"),
            std::string::npos)
      << cut.output;
  EXPECT_FALSE(fs::exists(dir / "hd" / "QEL" / "OLD.TXT"));
  write_file(dir / "hd" / "QEL" / "OLD.TXT", std::string("old"));

  // Yes: the old files are deleted (the subdirectory stays), then the copy.
  auto yes =
      run("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey y\n"
          "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\nkey Enter\n" +
              std::string(kQuit),
          floppy(""));
  EXPECT_EQ(yes.status, 0) << yes.output;
  EXPECT_FALSE(fs::exists(dir / "hd" / "QEL" / "OLD.TXT"));
  EXPECT_EQ(read_file(dir / "hd" / "QEL" / "SAVES" / "GAME1.SAV"),
            std::vector<std::uint8_t>({'k', 'e', 'p', 't'}));
  expect_installed(dir / "hd" / "QEL");
  EXPECT_EQ(handover(), (dir / "hd" / "QEL").string() + " | QEL1.EXE");
}

TEST_F(Installation, NestedPathsCreateEachLevelAndAFailedCreationAsksAgain) {
  make_game();
  build_set("");
  fs::create_directories(dir / "hd" / "A");
  write_file(dir / "hd" / "A" / "KEEP.TXT", std::string("k"));
  write_file(dir / "hd" / "X", std::string("a file, not a directory"));
  auto r =
      run("key Enter\nkey Enter\nkey Enter\n"
          "key Backspace x4\ntype \\X\\Y\nkey Enter\nsnap failed.png\nkey Enter\n"
          "key Backspace x4\ntype \\A\\B\nkey Enter\n"
          "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\nkey Enter\n" +
              std::string(kQuit),
          floppy(""));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(image_shows_text(snap("failed.png"), PathFailed, 252, 244, 11, 14));
  expect_installed(dir / "hd" / "A" / "B");
  EXPECT_TRUE(fs::exists(dir / "hd" / "A" / "KEEP.TXT"));
  EXPECT_EQ(handover(), (dir / "hd" / "A" / "B").string() + " | QEL1.EXE");
}

TEST_F(Installation, AStoppedCopyStillTriesTheGameAndQuittingWithoutOneStartsNothing) {
  make_game();
  build_set("");
  fs::remove(dir / "set" / "disk2" / "PART3.004");
  auto stopped =
      run("key Enter\nkey Enter\nkey Enter\nkey Enter\n"
          "key Enter\ninsert A: 2\nkey Enter\nsnap stop.png\nkey Enter\n" +
              std::string(kQuit),
          floppy(""));
  // The copy stopped before QEL1.EXE: quitting still tries to start it, and that fails.
  EXPECT_EQ(stopped.status, 255) << stopped.output;
  EXPECT_NE(stopped.output.find("qel1.exe"), std::string::npos) << stopped.output;
  EXPECT_TRUE(image_shows_text(snap("stop.png"), FilesMissing, 230, 200, 11, 14));
  EXPECT_EQ(read_file(dir / "hd" / "QEL" / "BIG.DAT"), read_file(dir / "game" / "BIG.DAT"));
  EXPECT_FALSE(fs::exists(dir / "hd" / "QEL" / "PART3.BIN"));

  fs::remove(dir / "handover.txt");
  auto quit = run(kQuit, floppy(""));
  EXPECT_EQ(quit.status, 0) << quit.output;
  EXPECT_FALSE(fs::exists(dir / "handover.txt"));
}

TEST_F(Installation, NoHardDiskWithRoomEndsTheProgramWithoutTheGame) {
  make_game();
  build_set("");
  auto r = run("key Enter\nkey Enter\nsnap no-room.png\nkey Enter\n", floppy(""), ",free=6M");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(image_shows_text(snap("no-room.png"), AllTooSmall, 260, 248, 11, 14));
  EXPECT_FALSE(fs::exists(dir / "handover.txt"));
  // In English: a word at start, and at the end what to give.
  const std::string hd = "C=" + (dir / "hd").string() + ",free=6M";
  EXPECT_NE(r.output.find("quorvex-setup: --hd " + hd +
                          ": 6 MB free, and the setup installs only onto a disk with 7 MB free "
                          "or more (free=7M)\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("quorvex-setup: the setup found no hard disk with room to install to "
                          "(硬碟容量都不夠): give one with --hd C=DIR, with 7 MB free or more\n"),
            std::string::npos)
      << r.output;

  // 7 MB is room: the disk is listed, and nothing is said.
  auto room = run("key Enter\nkey Enter\nsnap room.png\nkey Esc\nkey Esc\nkey Down x2\nkey Enter\n",
                  floppy(""), ",free=7M");
  EXPECT_FALSE(image_shows_text(snap("room.png"), AllTooSmall, 260, 248, 11, 14));
  EXPECT_EQ(room.output.find("MB free"), std::string::npos) << room.output;
  EXPECT_EQ(room.output.find("no hard disk with room"), std::string::npos) << room.output;
}

// A small set for the name tests: disk k's catalogue and files, in a folder (host names) or
// in an mtools image whose stored names are then changed byte for byte.
struct SmallDisk {
  std::vector<CatalogueRow> rows;
  std::vector<ImageItem> files;                              // dos_path: the host or mtools name
  std::vector<std::pair<std::string, std::string>> renames;  // images: stored name from, to
};

class NamedInstallation : public Installation {
 protected:
  // The three disks (disks 2 and 3 hold no files unless given) as a --floppy value.
  std::string small_set(bool images, const SmallDisk& first, const SmallDisk& second = {},
                        const SmallDisk& third = {}) {
    fs::remove_all(dir / "set");
    fs::create_directories(dir / "set");
    std::string floppies = "A=";
    const SmallDisk* disks[] = {&first, &second, &third};
    for (int k = 0; k < 3; ++k) {
      const SmallDisk& d = *disks[k];
      auto cat = catalogue(static_cast<int>(d.rows.size()), 0, d.rows);
      std::vector<ImageItem> items = {
          {"DISK" + std::to_string(k) + ".INF", std::string(cat.begin(), cat.end())}};
      items.insert(items.end(), d.files.begin(), d.files.end());
      fs::path disk = dir / "set" / ("disk" + std::to_string(k + 1) + (images ? ".img" : ""));
      if (images) {
        make_image(disk, items);
        for (const auto& [from, to] : d.renames) rename_stored_entry(disk, from, to);
      } else {
        fs::create_directories(disk);
        for (const auto& item : items) write_file(disk / item.dos_path, item.content);
      }
      floppies += (k ? "," : "") + disk.string();
    }
    return floppies;
  }
  // Every entry under the hard disk's folder, as relative paths.
  std::set<std::string> hd_tree() {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir / "hd"))
      names.insert(fs::relative(e.path(), dir / "hd").string());
    return names;
  }
};

// The path \許功 typed as Big5 bytes: each character's trail byte is 5Ch.
constexpr const char* kBig5Path =
    "key Enter\nkey Enter\nkey Enter\nkey Backspace x3\n"
    "key 179\nkey 92\nkey 165\nkey 92\nkey Enter\n"
    "key Enter\ninsert A: 2\nkey Enter\ninsert A: 3\nkey Enter\nsnap done.png\nkey Enter\n";

TEST_F(NamedInstallation, ABig5PathAndBig5NamesInstallUnderTheirUtf8NamesFromFoldersAndImages) {
  // 遊戲.000 becomes 遊戲.文: the catalogue row's extension is the Big5 character A4 E5.
  const std::vector<CatalogueRow> rows = {{"\xA4\xE5.", 4}, {"EXE", 3}};
  const std::string hd_dir = "\u8A31\u529F", game = hd_dir + "/\u904A\u6232.\u6587";
  for (bool images : {false, true}) {
    SCOPED_TRACE(images ? "images" : "folders");
    fs::remove_all(dir / "hd");
    fs::create_directories(dir / "hd");
    SmallDisk first = {rows, {{"\u904A\u6232.000", "game"}, {"QEL1.001", "exe"}}, {}};
    if (images) {
      first.files[0].dos_path = "YX.000";
      first.renames = {{"YX      000", "\xB9\x43\xC0\xB8    000"}};
    }
    auto r = run(std::string(kBig5Path) + kQuit, small_set(images, first));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(image_shows_text(snap("done.png"), InstallDone, 215, 230, 11, 14));
    // Only the whole path is made: its leading parts by bytes hold half characters.
    EXPECT_EQ(hd_tree(), (std::set<std::string>{hd_dir, game, hd_dir + "/QEL1.EXE"}));
    EXPECT_EQ(read_file(dir / "hd" / game), std::vector<std::uint8_t>({'g', 'a', 'm', 'e'}));
    EXPECT_EQ(handover(), (dir / "hd" / hd_dir).string() + " | QEL1.EXE");
  }
}

TEST_F(NamedInstallation, PathsDosRefusesAskAgainAndChangeNothing) {
  write_file(dir / "hd" / "ROOT.TXT", std::string("root"));
  std::string floppies = small_set(false, {});
  struct Case {
    const char* path;
    std::set<std::string> tree;  // what the hard disk holds after it
  } cases[] = {
      {"\\..", {"ROOT.TXT"}},
      {"\\NUL", {"ROOT.TXT"}},
      {"\\nul.txt", {"ROOT.TXT"}},
      {"\\CON\\X", {"ROOT.TXT"}},
      {"\\A\xB3", {"ROOT.TXT"}},  // half a Big5 character: no host name for it
      // Each leading part is made first, as the installer always does: \QEL is.
      {"\\QEL\\..\\..", {"QEL", "ROOT.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove_all(dir / "hd" / "QEL");
    auto r = run("key Enter\nkey Enter\nkey Enter\nkey Backspace x4\ntype " + std::string(c.path) +
                     "\nkey Enter\nsnap failed.png\n",
                 floppies);
    EXPECT_EQ(r.status, 4) << r.output;  // the script ends in the error's key wait
    EXPECT_TRUE(image_shows_text(snap("failed.png"), PathFailed, 252, 244, 11, 14));
    EXPECT_EQ(hd_tree(), c.tree);
  }
  EXPECT_EQ(read_file(dir / "hd" / "ROOT.TXT"), std::vector<std::uint8_t>({'r', 'o', 'o', 't'}));
}

TEST_F(NamedInstallation, AnImageEntryNamedWithABackslashIsNoFileForTheInstallerNorQdiskset) {
  // ..\QEL1 000 comes first in the directory, with the size the catalogue asks for.
  SmallDisk first = {{{"EXE", 3}}, {{"BAD.000", "bad"}, {"QEL1.000", "abc"}}, {}};
  first.renames = {{"BAD     000", "..\\QEL1 000"}};
  auto r = run(std::string(kInstall) + kQuit, small_set(true, first));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(hd_tree(), (std::set<std::string>{"QEL", "QEL/QEL1.EXE"}));
  EXPECT_EQ(read_file(dir / "hd" / "QEL" / "QEL1.EXE"), std::vector<std::uint8_t>({'a', 'b', 'c'}));

  // The same image through qdiskset: verify names the entry, extract needs --force and then
  // writes what the installer wrote.
  const std::string set = qtest::quoted(dir / "set");
  auto verify = run_command(std::string(QDISKSET_EXE) + " verify " + set);
  EXPECT_EQ(verify.status, 1) << verify.output;
  EXPECT_NE(verify.output.find("fault: disk 1 (" + (dir / "set" / "disk1.img").string() +
                               "): ..\\QEL1.000: root entry 2 holds byte 2Eh, which DOS never "
                               "accepts in a name"),
            std::string::npos)
      << verify.output;
  const std::string out = qtest::quoted(dir / "out");
  auto refused = run_command(std::string(QDISKSET_EXE) + " extract -q -o " + out + " " + set);
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_FALSE(fs::exists(dir / "out"));
  auto forced =
      run_command(std::string(QDISKSET_EXE) + " extract --force -q -o " + out + " " + set);
  EXPECT_EQ(forced.status, 0) << forced.output;
  EXPECT_EQ(folder_files(dir / "out"), folder_files(dir / "hd" / "QEL"));
  EXPECT_EQ(folder_files(dir / "out").size(), 1u);
}

}  // namespace
