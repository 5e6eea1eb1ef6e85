// SPDX-License-Identifier: GPL-2.0-or-later
// qdiskset as users run it: sets that fsck.fat accepts, split files, faults found, checksums,
// many sets at once, JSON, exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <map>
#include <string>

#include "support/disk_sets.h"
#include "support/fat_images.h"
#include "support/memory_cap.h"

namespace fs = std::filesystem;
using qtest::quoted;
using qtest::run_command;

namespace {

// Pastes args onto the program's path as they are, and the result is run as a shell command line.
// Callers therefore wrap each path in quoted(), while bare words, options and redirections such as
// "2>/dev/null" pass through and keep their shell meaning.
std::string qdiskset(const std::string& args) {
  return std::string(QDISKSET_EXE) + " " + args;
}

// A game of small files and one of 3,000,000 bytes, which runs over all three disks.
void make_game(const fs::path& dir, bool big = true) {
  fs::create_directories(dir);
  // Each file gets its own length and its own pattern, so two files swapped or cut on the way show
  // up in a comparison: F0.DAT has 20000 bytes, F1.DAT 20777, F7.DAT 25439. In name order they
  // come before HUGE.BIN, which gives them the numbers 000 to 007.
  for (int i = 0; i < 8; ++i)
    qtest::write_file(dir / ("F" + std::to_string(i) + ".DAT"),
                      qtest::pattern_bytes(20000 + 777 * i, i));
  // Two disks of 1,474,560 bytes hold at most 2,949,120, less than 3,000,000, so the file must
  // reach a third disk whatever else is stored. Tests that need just small files pass big = false.
  if (big) qtest::write_file(dir / "HUGE.BIN", qtest::pattern_bytes(3000000, 99));
  // A name without an extension takes a path of its own: a catalogue row always has an extension
  // field, and "..." stands there for none. With QEL1.EXE, README also gives the set files that
  // sort after HUGE.BIN, so numbers after the split file are tested too.
  qtest::write_file(dir / "README", std::string("no extension\n"));
  qtest::write_file(dir / "QEL1.EXE", std::string("MZ game\n"));
}

// Compares by name, not by position, so the order of the two listings does not matter. Equal
// counts plus a match for each wanted name leave no room for an extra file. With lower set, the
// wanted names are folded before the search, the installed ones never are, so an upper-case
// leftover fails. A failed ASSERT here leaves this helper but not the test that called it.
void expect_same_tree(const fs::path& game, const fs::path& installed, bool lower = false) {
  auto want = qtest::folder_files(game);
  auto got = qtest::folder_files(installed);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    std::string name = want[i].first;
    if (lower)
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = std::find_if(got.begin(), got.end(), [&](auto& f) { return f.first == name; });
    // Must stay fatal: the next line dereferences the iterator, which is not valid when the name
    // was not found.
    ASSERT_NE(it, got.end()) << name;
    // The bytes are compared inside EXPECT_TRUE, so a mismatch prints the file's name instead of
    // two dumps of up to 3,000,000 bytes.
    EXPECT_TRUE(it->second == want[i].second) << name << " differs";
  }
}

TEST(Qdiskset, ImagesPassFsckAndExtractByteForByteWithAFileOverAllThreeDisks) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "game");
  // The later steps all read this set, so a failed build ends the test at the ASSERT below instead
  // of piling up failures that follow from it.
  auto built =
      run_command(qdiskset("build --images " + quoted(t / "game") + " " + quoted(t / "set")));
  ASSERT_EQ(built.status, 0) << built.output;
  for (int k = 1; k <= 3; ++k) {
    fs::path img = t / "set" / ("disk" + std::to_string(k) + ".img");
    // 2880 sectors of 512 bytes: an image has the full size of a 1.44 MB floppy, however little
    // its disk holds.
    EXPECT_EQ(fs::file_size(img), 1474560u);
    // With -n fsck.fat only reports and repairs nothing, so the images that list, verify and
    // extract read afterwards are still the bytes build wrote.
    auto fsck = run_command("fsck.fat -n " + quoted(img));
    EXPECT_EQ(fsck.status, 0) << fsck.output;
  }
  auto list = run_command(qdiskset("list " + quoted(t / "set")));
  ASSERT_EQ(list.status, 0) << list.output;
  // Disk 2 holds only the middle piece of HUGE.BIN, and passes its number on to disk 3.
  EXPECT_NE(list.output.find("DISK1.INF: 14 bytes, FileCount 1, SplitMark 255"), std::string::npos)
      << list.output;
  // Numbers run on across the disks, and the pieces of a split file share one. F0.DAT to F7.DAT
  // take 000 to 007, HUGE.BIN takes 008 on three disks, QEL1.EXE 009 and README 010.
  EXPECT_NE(list.output.find("README.010    README\n"), std::string::npos) << list.output;
  auto verify = run_command(qdiskset("verify " + quoted(t / "set")));
  EXPECT_EQ(verify.status, 0) << verify.output;
  auto extract =
      run_command(qdiskset("extract --output " + quoted(t / "out") + " " + quoted(t / "set")));
  ASSERT_EQ(extract.status, 0) << extract.output;
  expect_same_tree(t / "game", t / "out");
}

TEST(Qdiskset, FolderSetsWithLayoutAndLowerCaseNames) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "game", false);
  // A line "--" ends a disk, so the three groups hold 2, 2 and 6 files. Numbers follow the layout,
  // not the alphabet: QEL1.EXE becomes 000, F0.DAT 001, F1.DAT 002 and so on to README, 009, on
  // disk 3. The two exists() checks below look at both ends of that range.
  qtest::write_file(t / "layout", std::string("QEL1.EXE\nF0.DAT\n--\nF1.DAT\nF2.DAT\n--\n"
                                              "F3.DAT\nF4.DAT\nF5.DAT\nF6.DAT\nF7.DAT\nREADME\n"));
  auto built = run_command(qdiskset("build --layout " + quoted(t / "layout") + " " +
                                    quoted(t / "game") + " " + quoted(t / "set")));
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_NE(built.output.find("disk 1: 2 volume files"), std::string::npos) << built.output;
  EXPECT_NE(built.output.find("disk 2: 2 volume files"), std::string::npos) << built.output;
  EXPECT_TRUE(fs::exists(t / "set" / "disk1" / "QEL1.000"));
  EXPECT_TRUE(fs::exists(t / "set" / "disk3" / "README.009"));
  // A file listed twice, in any case, is named as such.
  qtest::write_file(t / "twice", std::string("QEL1.EXE\nF0.DAT\nqel1.exe\n"));
  auto twice = run_command(qdiskset("build --layout " + quoted(t / "twice") + " " +
                                    quoted(t / "game") + " " + quoted(t / "set2")));
  EXPECT_EQ(twice.status, 2) << twice.output;
  // The whole output is compared, so nothing else may be printed. The message gives the line of
  // the second mention, 3, and spells the name as the layout does there, qel1.exe, not as the game
  // folder does.
  EXPECT_EQ(twice.output, "qdiskset: " + (t / "twice").string() +
                              ":3: qel1.exe is listed twice; each file goes onto the disks once\n");
  auto extract =
      run_command(qdiskset("extract -L -o " + quoted(t / "out") + " " + quoted(t / "set")));
  ASSERT_EQ(extract.status, 0) << extract.output;
  // -L wrote lower-case names, so the wanted names must be folded too: F0.DAT is looked for as
  // f0.dat.
  expect_same_tree(t / "game", t / "out", true);
  // A second extraction into the same folder would append: it stops unless told to overwrite.
  auto again =
      run_command(qdiskset("extract -L -o " + quoted(t / "out") + " " + quoted(t / "set")));
  EXPECT_EQ(again.status, 2) << again.output;  // an output it may not write
  EXPECT_NE(again.output.find("exists"), std::string::npos);
  auto over = run_command(
      qdiskset("extract -L --overwrite -o " + quoted(t / "out") + " " + quoted(t / "set")));
  EXPECT_EQ(over.status, 0) << over.output;
  expect_same_tree(t / "game", t / "out", true);
  // Upper-case names beside the lower-case ones would give each DOS name two host files.
  auto upper = run_command(
      qdiskset("extract --overwrite -o " + quoted(t / "out") + " " + quoted(t / "set")));
  EXPECT_EQ(upper.status, 2) << upper.output;
  EXPECT_NE(upper.output.find("qel1.exe: has the DOS name of QEL1.EXE, which would be written "
                              "beside it (move it away)"),
            std::string::npos)
      << upper.output;
  // Shows that the refused run added nothing: one upper-case file beside the others would already
  // break the equal count, and a replaced one the bytes.
  expect_same_tree(t / "game", t / "out", true);
}

TEST(Qdiskset, AFloppysRootDirectoryLimitsItsFiles) {
  // 224 root entries: the label, the catalogue and 222 volume files.
  qtest::ScratchDir t("qdiskset");
  fs::create_directories(t / "game");
  // Files of one byte each, F1000.DAT to F1229.DAT. At one 512-byte cluster apiece, 222 of them
  // use a small part of a floppy, so it is the directory that fills up first, not the space. The
  // remaining 230 - 222 = 8 go onto disk 2.
  for (int i = 0; i < 230; ++i)
    qtest::write_file(t / "game" / ("F" + std::to_string(1000 + i) + ".DAT"), std::string("x"));
  auto built =
      run_command(qdiskset("build --images " + quoted(t / "game") + " " + quoted(t / "set")));
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_NE(built.output.find("disk 1: 222 volume files"), std::string::npos) << built.output;
  EXPECT_NE(built.output.find("disk 2: 8 volume files"), std::string::npos) << built.output;
  auto fsck = run_command("fsck.fat -n " + quoted(t / "set" / "disk1.img"));
  EXPECT_EQ(fsck.status, 0) << fsck.output;
  auto extract =
      run_command(qdiskset("extract -q -o " + quoted(t / "out") + " " + quoted(t / "set")));
  EXPECT_EQ(extract.status, 0) << extract.output;
  // The two disks together must give back the full count; the status alone would not show a file
  // lost where one directory ends and the next begins.
  EXPECT_EQ(qtest::folder_files(t / "out").size(), 230u);
}

TEST(Qdiskset, RefusesGamesItCannotStore) {
  // Each game holds one file qdiskset cannot store; the one line names it.
  struct Case {
    const char* game;
    std::string file;
    std::size_t size;
    const char* why;
  };
  // LONGFILENAME has 12 letters where 8 fit. The limit counts Big5 bytes, not characters: five
  // characters of two bytes make 10. U+957F has no Big5 code at all, and A4 cannot start a UTF-8
  // character. A device name counts with an extension and in lower case as well. 4,500,000 bytes
  // are more than three whole disks, 3 x 1,474,560 = 4,423,680.
  const Case cases[] = {
      {"long", "LONGFILENAME.DAT", 1, "not a DOS 8.3 file name"},
      {"big5-long", "\u904A\u6232\u904A\u6232\u904A.DAT", 1, "not a DOS 8.3 file name"},
      {"not-in-big5", "\u957F.DAT", 1, "not a DOS 8.3 file name"},
      {"not-utf8", "\xA4\x41.DAT", 1, "not a DOS 8.3 file name"},
      {"device", "con.txt", 1, "a DOS device name"},
      {"big", "A.BIN", 4500000, "does not fit on three disks (at A.BIN)"},
  };
  qtest::ScratchDir t("qdiskset");
  for (const Case& c : cases) {
    fs::create_directories(t / c.game);
    qtest::write_file(t / c.game / c.file, qtest::pattern_bytes(c.size, 1));
    // The cases share one output folder. None of them may write to it, and the last check of the
    // test looks there for a disk1 after all the refusals.
    auto r = run_command(qdiskset("build " + quoted(t / c.game) + " " + quoted(t / "out")));
    EXPECT_EQ(r.status, 2) << c.game << ": " << r.output;
    // Counting newlines holds the program to one line per refusal, with no usage text or second
    // message after it.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(c.why), std::string::npos) << c.game << ": " << r.output;
    // The size case is left out here because its message points at the file in another form, "(at
    // A.BIN)", already checked through why. The others must begin with the file's full path.
    if (std::string(c.game) != "big") {
      // A byte that is not UTF-8 is shown as its number, which no terminal takes for a control.
      std::string named = std::string(c.game) == "not-utf8" ? "\\xA4A.DAT" : c.file;
      EXPECT_NE(r.output.find((t / c.game).string() + "/" + named + ": "), std::string::npos)
          << c.game << ": " << r.output;
    }
  }
  // What is not a file would be missing from the set without a word: refused as well.
  for (const std::string plant : {"a link to nothing", "a named pipe"}) {
    // The plant string names the folder, picks what is planted and is also the wording expected in
    // the message, so changing one of the two strings changes what the test demands. A sound A.DAT
    // lies beside the odd entry, so the refusal cannot come from an empty game.
    fs::path game = t / plant, odd = game / "B.DAT";
    fs::create_directories(game);
    qtest::write_file(game / "A.DAT", std::string("a"));
    if (plant == "a named pipe") {
      // The braces around this ASSERT matter: the macro expands to an if with an else of its own,
      // which would make the surrounding if and else ambiguous.
      ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
    } else {
      fs::create_symlink(t / "none", odd);
    }
    auto r = run_command(qdiskset("build " + quoted(game) + " " + quoted(t / "out")));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output, "qdiskset: " + odd.string() + ": " + plant + ", not a game file\n");
  }
  auto missing = run_command(qdiskset("build " + quoted(t / "missing") + " " + quoted(t / "out")));
  EXPECT_EQ(missing.status, 2) << missing.output;
  EXPECT_EQ(std::count(missing.output.begin(), missing.output.end(), '\n'), 1) << missing.output;
  // No disk may have been started by any of the refused builds above, the missing game folder
  // included.
  EXPECT_FALSE(fs::exists(t / "out" / "disk1"));
}

// A hand-made folder set: each fault verify must name, and extract must stop on.
TEST(Qdiskset, VerifyAndExtractNameEachFault) {
  // Each row changes one thing about the same sound set, so a fault can be traced to its cause. A
  // null fault marks the row that must pass. In this test status 0 means sound and 1 a damaged
  // set; status 2 is what other tests expect for usage errors and refused input or output.
  struct Case {
    const char* name;
    int file_size_delta;  // on F.001
    bool drop_volume;     // remove F.001
    int split_on_disk3;
    std::size_t cat2_bytes;  // 0: whole
    const char* fault;
  } cases[] = {
      {"sound", 0, false, 0, 0, nullptr},
      {"size", 1, false, 0, 0, "has 1001 bytes, its row says 1000"},
      {"missing", 0, true, 0, 0, "no volume file with this number"},
      {"split on last disk", 0, false, 255, 0, "SplitMark 255 on the last disk"},
      {"rows beyond bytes", 0, false, 0, 10, "beyond the 10 bytes"},
  };
  for (const Case& c : cases) {
    qtest::ScratchDir t("qdiskset");
    for (int k = 1; k <= 3; ++k) fs::create_directories(t / ("disk" + std::to_string(k)));
    // The arguments are the file count, the SplitMark and the rows. Disk 1 has file 000, disk 2 an
    // empty catalogue and disk 3 file 001, so the numbering has to carry on over a disk without
    // files. The row "..." on disk 3 gives a name with no extension, hence the installed file F.
    qtest::write_file(t / "disk1" / "DISK0.INF", qtest::catalogue(1, 0, {{"EXE", 500}}));
    qtest::write_file(t / "disk1" / "Q.000", qtest::pattern_bytes(500, 1));
    qtest::write_file(t / "disk2" / "DISK1.INF", qtest::catalogue(0, 0, {}));
    auto cat = qtest::catalogue(1, c.split_on_disk3, {{"...", 1000}});
    // Cuts inside the row. A catalogue of one row has 14 bytes, and the row's size starts at byte
    // 10, so 10 bytes keep the extension and lose the size while the count still says 1.
    if (c.cat2_bytes) cat.resize(c.cat2_bytes);
    qtest::write_file(t / "disk3" / "DISK2.INF", cat);
    if (!c.drop_volume)
      qtest::write_file(t / "disk3" / "F.001", qtest::pattern_bytes(1000 + c.file_size_delta, 2));
    auto v = run_command(qdiskset("verify " + quoted(t.path())));
    auto x = run_command(qdiskset("extract -q -o " + quoted(t / "out") + " " + quoted(t.path())));
    // The sound row proves that the set itself is good; without it the other rows could fail for a
    // reason they do not name.
    if (!c.fault) {
      EXPECT_EQ(v.status, 0) << v.output;
      EXPECT_EQ(x.status, 0) << x.output;
      EXPECT_EQ(qtest::read_file(t / "out" / "F"), qtest::pattern_bytes(1000, 2));
      continue;
    }
    EXPECT_EQ(v.status, 1) << c.name;
    EXPECT_NE(v.output.find(c.fault), std::string::npos) << c.name << ": " << v.output;
    // A set verify calls damaged is not extracted unless forced.
    EXPECT_EQ(x.status, 1) << c.name << ": " << x.output;
    EXPECT_FALSE(fs::exists(t / "out" / "F")) << c.name;
    // From here on just the split case remains. Its SplitMark is wrong for a last disk, but the
    // file's bytes are complete, so a forced extraction can write it in full and end with 0.
    if (!c.split_on_disk3) continue;
    auto forced = run_command(
        qdiskset("extract --force -q -o " + quoted(t / "out") + " " + quoted(t.path())));
    EXPECT_EQ(forced.status, 0) << forced.output;  // the installer copies all of it
    EXPECT_EQ(qtest::read_file(t / "out" / "F"), qtest::pattern_bytes(1000, 2));
  }
}

TEST(Qdiskset, UsageErrorsExitWithTwoAndHelpListsEveryOption) {
  // The strings go to the shell unquoted, so each splits into words, and the empty one runs the
  // program with no argument at all.
  for (const char* args : {"", "frobnicate", "extract somewhere", "build --bogus a b", "verify",
                           "build --capacity 12 a b", "list --hashes"}) {
    auto r = run_command(qdiskset(args));
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << args << ": " << r.output;
  }
  // Past 2^64, and past a disk's 2^32 sectors of 512 bytes: refused, not clamped.
  for (const char* n : {"18446744073709551616", "99999999999999999999999", "2199023255553"}) {
    auto r = run_command(qdiskset(std::string("build --capacity ") + n + " a b"));
    EXPECT_EQ(r.status, 2) << n << ": " << r.output;
    EXPECT_NE(r.output.find("at most 2199023255040 bytes"), std::string::npos) << r.output;
  }
  auto help = run_command(qdiskset("--help"));
  EXPECT_EQ(help.status, 0);
  // The comma in "-L,", "-o," and "-q," ties the match to the option list, where a short option is
  // followed by its long form; a mere mention of "-L" in the text would not do.
  for (const char* word :
       {"build", "list", "verify", "extract", "--lowercase", "-L,", "-o,", "-q,", "--images",
        "--layout", "--capacity", "--overwrite", "--force", "--hashes", "--json", "Exit status"})
    EXPECT_NE(help.output.find(word), std::string::npos) << word;
  auto sub = run_command(qdiskset("extract --help"));
  EXPECT_EQ(sub.status, 0);
  EXPECT_NE(sub.output.find("--output DIR"), std::string::npos) << sub.output;
  EXPECT_NE(sub.output.find("Usage: qdiskset extract "), std::string::npos) << sub.output;
  auto version = run_command(qdiskset("--version"));
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
  // prefix; later tests use the same form to sort lines by how they begin.
  EXPECT_EQ(version.output.rfind("qdiskset ", 0), 0u) << version.output;
}

// The 1.44 MB layout qdiskset writes: FATs at sectors 1 and 10, the root at 19, the label
// first and the catalogue second in it.
constexpr std::size_t kFat1 = 512, kFat2 = 512 + 9 * 512, kRoot = 19 * 512;

// Byte offset of a root directory entry; entries are 32 bytes long. Index 0 is the label at 9728,
// 1 the catalogue at 9760, and the volume files follow from 2 at 9792. In the small set that makes
// A.000 entry 2, B.001 entry 3 and C.002 entry 4, the indexes the damages below rely on.
std::size_t entry_at(int index) {
  return kRoot + 32 * static_cast<std::size_t>(index);
}
// Joins the two bytes at offset 26 of the entry, low byte first: 03 00 gives cluster 3. The
// damages start from this number instead of a fixed one, so they do not depend on where the first
// file happens to lie.
std::uint32_t first_cluster(const std::vector<std::uint8_t>& img, int index) {
  return img[entry_at(index) + 26] | (img[entry_at(index) + 27] << 8);
}
// FAT12 packs two 12-bit entries into three bytes, so each entry shares a byte with its neighbour,
// and that half must be kept. Entry 8 is even and starts at byte 12: it takes that byte and the
// low half of byte 13. Entry 5 is odd and starts at byte 7: it takes the high half of that byte
// and the whole of byte 8. The index is not checked; one FAT of 9 sectors has room for 4608 x 2 /
// 3 = 3072 entries.
void set_fat12(std::vector<std::uint8_t>& img, std::size_t fat, std::uint32_t n,
               std::uint32_t value) {
  std::size_t at = fat + n * 3 / 2;
  if (n & 1) {
    img[at] = static_cast<std::uint8_t>((img[at] & 0x0F) | ((value & 0x0F) << 4));
    img[at + 1] = static_cast<std::uint8_t>(value >> 4);
  } else {
    img[at] = static_cast<std::uint8_t>(value);
    img[at + 1] = static_cast<std::uint8_t>((img[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
  }
}
// Changes both copies alike. A damage made in one copy alone is reported as a difference between
// the FATs, which would hide the loop or short chain a case is about.
void set_both_fats(std::vector<std::uint8_t>& img, std::uint32_t n, std::uint32_t value) {
  set_fat12(img, kFat1, n, value);
  set_fat12(img, kFat2, n, value);
}

// Disk 1 holds DISK0.INF, A.000 (3000 bytes, 6 clusters), B.001 and C.002.
void make_small_image_set(const qtest::ScratchDir& t, const fs::path& set) {
  // The game stays in t / "small", where later tests build from it again. A second call in the
  // same scratch folder writes the same bytes there, so two sets made side by side start out
  // equal. In clusters of 512 bytes the files take 6, 6 and 4, and together they have 8000 bytes.
  fs::create_directories(t / "small");
  qtest::write_file(t / "small" / "A.DAT", qtest::pattern_bytes(3000, 1));
  qtest::write_file(t / "small" / "B.DAT", qtest::pattern_bytes(3000, 2));
  qtest::write_file(t / "small" / "C.DAT", qtest::pattern_bytes(2000, 3));
  auto built = run_command(qdiskset("build --images " + quoted(t / "small") + " " + quoted(set)));
  ASSERT_EQ(built.status, 0) << built.output;
}

// One way to break disk 1 of the small set. apply changes the image in memory and captures
// nothing, so a plain function pointer is enough; the caller reads the image before and writes it
// back after. Each text in says must come directly after the "fault: disk 1 (path): " prefix, so
// it is the beginning of a message and not just a part of one.
struct Damage {
  const char* name;
  void (*apply)(std::vector<std::uint8_t>& img);
  std::vector<const char*> says;  // each on a fault line of disk 1
};

// Later tests pick entries by position: 1 is the extended image, 2 the changed FAT copy and 3 the
// looping chain, so new damages belong at the end. The FAT cases count on A.000 lying in six
// clusters in a row, f to f + 5. Ending f + 1 with FFFh leaves 2 of 6; pointing it at FF0h,
// cluster 4080, leaves the disk, whose last cluster is 2848.
const Damage kDamages[] = {
    {"truncated",
     [](auto& img) { img.resize(700000); },
     {"shorter than its geometry: 700000 bytes, its boot sector gives 1474560"}},
    {"extended",
     [](auto& img) { img.resize(img.size() + 512); },
     {"longer than its geometry: 1475072 bytes"}},
    {"a FAT copy changed",
     [](auto& img) { set_fat12(img, kFat2, first_cluster(img, 2), first_cluster(img, 2) + 2); },
     {"FAT 2 differs from FAT 1 in", "A.000: its chain differs between FAT 1 and FAT 2"}},
    {"a looping chain",
     [](auto& img) { set_both_fats(img, first_cluster(img, 2) + 2, first_cluster(img, 2)); },
     {"A.000: its chain loops back to cluster"}},
    {"a cross-linked chain",
     [](auto& img) {
       // Points B.001's entry at the fourth cluster of A.000. Both files then share that cluster
       // and what follows it, while the FAT itself is untouched, so the fault can be found just by
       // comparing the chains of different files.
       std::uint32_t into_a = first_cluster(img, 2) + 3;
       img[entry_at(3) + 26] = static_cast<std::uint8_t>(into_a);
       img[entry_at(3) + 27] = static_cast<std::uint8_t>(into_a >> 8);
     },
     {"B.001: its chain crosses that of A.000 at cluster"}},
    {"a chain that runs short",
     [](auto& img) { set_both_fats(img, first_cluster(img, 2) + 1, 0xFFF); },
     {"A.000: its chain ends after 2 of its 6 clusters"}},
    {"a size no chain can hold",
     [](auto& img) {
       // Sets the entry's 32-bit size to FFFFFFFFh. 4,294,967,295 bytes round up to 8,388,608
       // clusters of 512, the number in the message, against the 6 the chain still has.
       for (int k = 0; k < 4; ++k) img[entry_at(2) + 28 + k] = 0xFF;
     },
     {"A.000: its chain ends after 6 of its 8388608 clusters"}},
    {"a chain that leaves the data area",
     [](auto& img) { set_both_fats(img, first_cluster(img, 2) + 1, 0xFF0); },
     {"A.000: its chain leaves the data area (cluster 4080)"}},
    {"a name with a backslash",
     [](auto& img) { img[entry_at(3) + 1] = '\\'; },
     {"B\\.001: root entry 3 holds byte 5Ch, which DOS never accepts in a name",
      "DISK0.INF: row 1 (*.001): no volume file with this number"}},
    {"a name that starts with a space",
     [](auto& img) { img[entry_at(3)] = ' '; },
     {".001: root entry 3 holds a name that starts with a space; it is not a file"}},
    {"a device name",
     [](auto& img) { std::copy_n("CON     001", 11, img.begin() + entry_at(3)); },
     {"CON.001: root entry 3 holds the name of a DOS device; it is not a file"}},
};

TEST(QdisksetDamage, VerifyNamesEachDamageOfAnImageAndExtractRefusesIt) {
  qtest::ScratchDir t("qdiskset");
  make_small_image_set(t, t / "good");
  for (const Damage& d : kDamages) {
    // A fresh copy for each damage, so that they do not add up. Without the recursive option
    // fs::copy takes just the files directly in the folder, which is enough for a set of images.
    fs::path set = t / "bad";
    fs::remove_all(set);
    fs::copy(t / "good", set);
    auto img = qtest::read_file(set / "disk1.img");
    d.apply(img);
    qtest::write_file(set / "disk1.img", img);
    auto v = run_command(qdiskset("verify " + quoted(set)));
    EXPECT_EQ(v.status, 1) << d.name << ": " << v.output;
    for (const char* text : d.says)
      EXPECT_NE(v.output.find("fault: disk 1 (" + (set / "disk1.img").string() + "): " + text),
                std::string::npos)
          << d.name << ": " << v.output;
    EXPECT_NE(v.output.find(set.string() + ": damaged"), std::string::npos) << v.output;
    auto x = run_command(qdiskset("extract -q -o " + quoted(t / "out") + " " + quoted(set)));
    EXPECT_EQ(x.status, 1) << d.name << ": " << x.output;
    EXPECT_NE(x.output.find("nothing extracted"), std::string::npos) << x.output;
    // The output folder is shared by all rounds and never cleared, so it must not come into being
    // in any of them, not even empty.
    EXPECT_FALSE(fs::exists(t / "out")) << d.name;
  }
}

// A chain that goes on past its file's size and there loops or runs into another file's: a
// set mtools made, its FAT patched, judged by fsck.fat -n as well.
TEST(QdisksetDamage, ABrokenChainPastTheFileSizeIsAFaultAsFsckFatFindsIt) {
  // The point here is that two programs agree, so without the second one there is nothing to
  // compare and the test is skipped rather than failed.
  if (run_command("command -v fsck.fat").status != 0) GTEST_SKIP() << "no fsck.fat (dosfstools)";
  qtest::ScratchDir t("qdiskset");
  // make_image takes contents as strings. Building the string from a range keeps zero bytes, which
  // a catalogue contains and which would end a C string early.
  auto text = [](std::vector<std::uint8_t> b) { return std::string(b.begin(), b.end()); };
  struct Case {
    const char* name;
    // 0 can stand for "leave it alone" because data clusters are numbered from 2 and no chain
    // leads to cluster 0.
    std::uint32_t last_of_a_leads_to;  // 0: the chain ends as it should
    const char* says;
  } cases[] = {
      {"sound", 0, nullptr},
      {"looping", 3, "A.000: its chain loops back to cluster 3 past its size"},
      {"cross-linked", 9, "A.000: its chain crosses that of B.001 at cluster 9 past its size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path set = t / c.name;
    fs::create_directories(set);
    // A.000 takes clusters 3 to 8 (3000 bytes), B.001 clusters 9 and 10, as mtools lays them.
    qtest::make_image(set / "disk1.img",
                      {{"DISK0.INF", text(qtest::catalogue(2, 0, {{"DAT", 3000}, {"DAT", 1000}}))},
                       {"A.000", text(qtest::pattern_bytes(3000, 1))},
                       {"B.001", text(qtest::pattern_bytes(1000, 2))}});
    qtest::make_image(set / "disk2.img", {{"DISK1.INF", text(qtest::catalogue(0, 0, {}))}});
    qtest::make_image(set / "disk3.img", {{"DISK2.INF", text(qtest::catalogue(0, 0, {}))}});
    auto img = qtest::read_file(set / "disk1.img");
    // The patch below uses fixed cluster numbers, so the layout is pinned first: the catalogue
    // takes cluster 2, A.000 starts at 3 and B.001 at 9. Laid out otherwise, the change to entry 8
    // would hit another file and the case would test something else.
    ASSERT_EQ(first_cluster(img, 2), 3u);
    ASSERT_EQ(first_cluster(img, 3), 9u);
    // Entry 8 is the last of A.000's six clusters, 3 to 8, and normally ends the chain. Leading it
    // to 3 closes a loop, leading it to 9 runs into B.001. The 3000 bytes of the file read
    // correctly either way, so a check that stops at the file's size would miss both.
    if (c.last_of_a_leads_to) set_both_fats(img, 8, c.last_of_a_leads_to);
    qtest::write_file(set / "disk1.img", img);
    auto fsck = run_command("fsck.fat -n " + quoted(set / "disk1.img"));
    auto v = run_command(qdiskset("verify " + quoted(set)));
    // Ties the two verdicts together: fsck.fat must accept exactly the image that verify is
    // expected to call sound.
    EXPECT_EQ(fsck.status == 0, c.says == nullptr) << fsck.output;
    EXPECT_EQ(v.status, c.says ? 1 : 0) << v.output;
    if (c.says) {
      EXPECT_NE(v.output.find(c.says), std::string::npos) << v.output;
    }
  }
}

TEST(QdisksetDamage, ForcedExtractWritesOnlyWhatReadsCorrectlyAndHidesBadNames) {
  qtest::ScratchDir t("qdiskset");
  make_small_image_set(t, t / "fat");
  auto img = qtest::read_file(t / "fat" / "disk1.img");
  kDamages[2].apply(img);  // A.000's chain differs between the FAT copies
  qtest::write_file(t / "fat" / "disk1.img", img);
  auto x =
      run_command(qdiskset("extract --force -q -o " + quoted(t / "out") + " " + quoted(t / "fat")));
  // Status 1 although two files were written: forcing does not turn an incomplete extraction into
  // a success. The damaged file is left out entirely, and its neighbours must still match byte for
  // byte.
  EXPECT_EQ(x.status, 1) << x.output;
  EXPECT_NE(x.output.find("A.DAT not written"), std::string::npos) << x.output;
  EXPECT_FALSE(fs::exists(t / "out" / "A.DAT"));
  EXPECT_EQ(qtest::read_file(t / "out" / "B.DAT"), qtest::pattern_bytes(3000, 2));
  EXPECT_EQ(qtest::read_file(t / "out" / "C.DAT"), qtest::pattern_bytes(2000, 3));

  // A split file whose next disk cannot be read is not written in part.
  make_game(t / "game");
  auto built =
      run_command(qdiskset("build --images " + quoted(t / "game") + " " + quoted(t / "split")));
  ASSERT_EQ(built.status, 0) << built.output;
  // The image keeps its full length but loses its boot sector, FATs and directory, so disk 2
  // cannot be read at all, while disks 1 and 3 stay good.
  qtest::write_file(t / "split" / "disk2.img", std::vector<std::uint8_t>(1474560, 0));
  auto split = run_command(
      qdiskset("extract --force -q -o " + quoted(t / "part") + " " + quoted(t / "split")));
  EXPECT_EQ(split.status, 1) << split.output;
  EXPECT_NE(split.output.find("HUGE.BIN not written"), std::string::npos) << split.output;
  EXPECT_NE(split.output.find("the installer stops at disk 2"), std::string::npos) << split.output;
  EXPECT_FALSE(fs::exists(t / "part" / "HUGE.BIN"));
  // HUGE.BIN needs the lost disk, and the forced run stops there. QEL1.EXE and README, numbers 009
  // and 010, come after it and so are missing too, although disk 3 is intact: 11 files less 3
  // leave 8.
  EXPECT_EQ(qtest::folder_files(t / "part").size(), 8u);  // F0.DAT .. F7.DAT

  // An entry whose name DOS never makes is not a file, for extract as for the installer: a
  // copy of A.000 stored as "..\\A.000" before it changes nothing.
  make_small_image_set(t, t / "name");
  img = qtest::read_file(t / "name" / "disk1.img");
  std::copy(img.begin() + static_cast<std::ptrdiff_t>(entry_at(2)),
            img.begin() + static_cast<std::ptrdiff_t>(entry_at(5)),
            img.begin() + static_cast<std::ptrdiff_t>(entry_at(3)));
  // A directory entry stores the name without its dot: eight bytes of name, here two dots, a
  // backslash, an A and four spaces, then three of extension. The literal ends in a zero byte that
  // is not part of the entry, hence the copy of exactly 11.
  const char stored[] = "..\\A    000";
  std::copy(stored, stored + 11, img.begin() + static_cast<std::ptrdiff_t>(entry_at(2)));
  qtest::write_file(t / "name" / "disk1.img", img);
  auto v = run_command(qdiskset("verify " + quoted(t / "name")));
  EXPECT_EQ(v.status, 1) << v.output;
  // 2Eh is the first byte of the stored name, a dot. The index in the message counts the label as
  // entry 0 and the catalogue as 1.
  EXPECT_NE(v.output.find("..\\A.000: root entry 2 holds byte 2Eh"), std::string::npos) << v.output;
  auto named = run_command(
      qdiskset("extract --force -q -o " + quoted(t / "named") + " " + quoted(t / "name")));
  // The forced run ends with 0 although verify finds a fault: each of the three rows still has its
  // proper volume file, so nothing had to be left out.
  EXPECT_EQ(named.status, 0) << named.output;
  EXPECT_EQ(qtest::read_file(t / "named" / "A.DAT"), qtest::pattern_bytes(3000, 1));
  EXPECT_EQ(qtest::folder_files(t / "named").size(), 3u);
}

// The digests a second implementation gives for the same bytes.
std::string python_digests(const qtest::ScratchDir& t, const std::vector<fs::path>& files) {
  // The format string has to repeat the wording of "list --hashes" to the letter, because the
  // caller puts a label in front of each printed line and searches for the whole in the program's
  // output.
  qtest::write_file(t / "digests.py",
                    std::string("import hashlib, sys, zlib\n"
                                "for p in sys.argv[1:]:\n"
                                "    b = open(p, 'rb').read()\n"
                                "    print('%d bytes, crc32 %08x, md5 %s, sha1 %s' % (len(b), "
                                "zlib.crc32(b), hashlib.md5(b).hexdigest(), "
                                "hashlib.sha1(b).hexdigest()))\n"));
  std::string cmd = "python3 " + quoted(t / "digests.py");
  // One run for all files. Python prints a line per argument in the order given, and the caller
  // relies on that order to pair line i with label i.
  for (const auto& f : files) cmd += " " + quoted(f);
  auto r = run_command(cmd);
  // An ASSERT cannot be used in a function that returns a value. A failed run is recorded here and
  // goes on; the caller's check of the line count then stops the test before it indexes anything.
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // Collects just what a newline ends. "a\n\nb" gives "a" and an empty line, and the unfinished
  // "b" is dropped; an empty text gives no lines at all.
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.push_back(text.substr(at, nl - at));
  return out;
}

TEST(QdisksetHashes, EqualPythonsForImagesVolumeFilesAndInstalledFiles) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "game");
  // The empty form builds folder disks, and *form is then the terminating zero, which the
  // conditions below read as false.
  for (const char* form : {"--images", ""}) {
    fs::path set = t / (*form ? "images" : "folders");
    auto built = run_command(
        qdiskset(std::string("build ") + form + " " + quoted(t / "game") + " " + quoted(set)));
    ASSERT_EQ(built.status, 0) << built.output;
    auto listed = run_command(qdiskset("list --hashes " + quoted(set)));
    ASSERT_EQ(listed.status, 0) << listed.output;
    // files and labels are parallel: each push to one needs its push to the other, or the digests
    // are compared against the wrong label from there on.
    std::vector<fs::path> files;
    std::vector<std::string> labels;
    for (int k = 1; k <= 3; ++k) {
      std::string disk = set.string() + ": disk " + std::to_string(k);
      // An image disk is hashed as one file, a folder disk file by file, its catalogue included,
      // as each is a host file of its own.
      if (*form) {
        fs::path img = set / ("disk" + std::to_string(k) + ".img");
        files.push_back(img);
        labels.push_back(disk + " image " + img.string() + ": ");
        continue;
      }
      for (const auto& [name, bytes] : qtest::folder_files(set / ("disk" + std::to_string(k)))) {
        files.push_back(set / ("disk" + std::to_string(k)) / name);
        labels.push_back(disk + " file " + name + ": ");
      }
    }
    // The digests of installed files are taken from the original game, not from an extraction. For
    // HUGE.BIN the program must therefore hash the three pieces joined in order, since no single
    // file of the set has those bytes.
    for (const auto& [name, bytes] : qtest::folder_files(t / "game")) {
      files.push_back(t / "game" / name);
      labels.push_back(set.string() + ": installs " + name + ": ");
    }
    std::vector<std::string> want = lines_of(python_digests(t, files));
    ASSERT_EQ(want.size(), labels.size());
    // The newline closes the match, so a digest with extra characters after it does not pass.
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_NE(listed.output.find(labels[i] + want[i] + "\n"), std::string::npos)
          << labels[i] << want[i] << "\n"
          << listed.output;
  }
}

// Every fault line and the verdict of each set, read back from --json by Python.
std::string json_facts(const qtest::ScratchDir& t, const std::string& json_lines) {
  // The script turns each JSON object, one per line, back into the lines verify prints: a fault
  // line for each fault, then "sound" or "damaged, N faults", with "fault" for exactly one. The
  // assert stops it with an error status if a fault's text is not the end of its line. The added
  // "installed" line sums the sizes and has no counterpart in the text output, so callers filter
  // it out.
  qtest::write_file(t / "out.json", json_lines);
  qtest::write_file(t / "facts.py",
                    std::string("import json, sys\n"
                                "for line in open(sys.argv[1], encoding='utf-8'):\n"
                                "    s = json.loads(line)\n"
                                "    for f in s['faults']:\n"
                                "        assert f['line'].endswith(f['text'])\n"
                                "        print('%s: fault: %s' % (s['set'], f['line']))\n"
                                "    print('%s: %s' % (s['set'], 'sound' if s['sound'] else "
                                "'damaged, %d fault%s' % (len(s['faults']), "
                                "'' if len(s['faults']) == 1 else 's')))\n"
                                "    print('installed %d' % sum(f['size'] for f in "
                                "s['installed']))\n"));
  auto r = run_command("python3 " + quoted(t / "facts.py") + " " + quoted(t / "out.json"));
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

TEST(QdisksetSets, ManySetsInOneCallEachNamedAndJsonCarriesTheSameFacts) {
  qtest::ScratchDir t("qdiskset");
  make_small_image_set(t, t / "good");
  make_small_image_set(t, t / "bad");
  auto img = qtest::read_file(t / "bad" / "disk1.img");
  // Two damages that do not touch each other: the loop changes the FATs, and the extension adds
  // 512 bytes at the end. The count in the verdict, 2 faults, depends on neither causing a second
  // fault line.
  kDamages[3].apply(img);
  kDamages[1].apply(img);
  qtest::write_file(t / "bad" / "disk1.img", img);
  std::string both = quoted(t / "good") + " " + quoted(t / "bad");
  auto v = run_command(qdiskset("verify " + both));
  EXPECT_EQ(v.status, 1) << v.output;
  EXPECT_NE(v.output.find((t / "good").string() + ": sound\n"), std::string::npos) << v.output;
  EXPECT_NE(v.output.find((t / "bad").string() + ": damaged, 2 faults\n"), std::string::npos)
      << v.output;
  // Naming the same set twice is allowed, and two sound sets give status 0; above, one damaged set
  // among two was enough for 1.
  auto good = run_command(qdiskset("verify " + quoted(t / "good") + " " + quoted(t / "good")));
  EXPECT_EQ(good.status, 0) << good.output;

  // Standard error is thrown away so that the output holds nothing but JSON, which the next check
  // counts as one line per set.
  auto j = run_command(qdiskset("verify --json " + both + " 2>/dev/null"));
  EXPECT_EQ(j.status, 1);
  ASSERT_EQ(lines_of(j.output).size(), 2u) << j.output;
  std::string facts = json_facts(t, j.output);
  // Both sides are trimmed to what they share before they are compared whole: the notes, which the
  // script does not print, go from the text, and the "installed" sums go from the script's output.
  // What is left must agree in wording and in order, fault lines and verdicts alike.
  std::string text_facts;
  for (const std::string& line : lines_of(v.output))
    if (line.find(": note: ") == std::string::npos) text_facts += line + "\n";
  std::string json_verdicts;
  for (const std::string& line : lines_of(facts))
    if (line.rfind("installed ", 0) != 0) json_verdicts += line + "\n";
  EXPECT_EQ(json_verdicts, text_facts);
  // 3000 + 3000 + 2000 bytes, the three files of the small game.
  EXPECT_NE(facts.find("installed 8000"), std::string::npos) << facts;

  // A folder that is no set makes the status 2 and does not stop the others.
  fs::create_directories(t / "empty");
  auto mixed = run_command(qdiskset("list " + quoted(t / "empty") + " " + quoted(t / "good")));
  EXPECT_EQ(mixed.status, 2) << mixed.output;
  EXPECT_NE(mixed.output.find((t / "empty").string() + ": no disk 1"), std::string::npos)
      << mixed.output;
  EXPECT_NE(mixed.output.find((t / "good").string() + ": sound"), std::string::npos)
      << mixed.output;
}

TEST(QdisksetSets, JsonKeepsANameByteAbove7FhAsItsCodePoint) {
  // DOS stores C\x81.002; the installer cannot create C\x81.DAT from it, and stops there.
  qtest::ScratchDir t("qdiskset");
  make_small_image_set(t, t / "set");
  auto img = qtest::read_file(t / "set" / "disk1.img");
  // Entry 4 is C.002. Its second name byte changes from a space to 81h, so the stored name is C,
  // 81h and the number as extension.
  img[entry_at(4) + 1] = 0x81;
  qtest::write_file(t / "set" / "disk1.img", img);
  // The JSON goes straight into a file, which Python then reads as bytes, so what run_command
  // returns here is just what the program prints outside standard output.
  auto j =
      run_command(qdiskset("verify --json " + quoted(t / "set") + " > " + quoted(t / "out.json")));
  EXPECT_EQ(j.status, 1) << j.output;
  qtest::write_file(
      t / "names.py",
      std::string("import json, sys\n"
                  "s = json.loads(open(sys.argv[1], 'rb').read())\n"
                  "print(' '.join(sorted(set(ascii(f['file']) for f in s['faults']))))\n"
                  "print(ascii(s['disks'][0]['files'][-1]['name']))\n"));
  auto names = run_command("python3 " + quoted(t / "names.py") + " " + quoted(t / "out.json"));
  EXPECT_EQ(names.status, 0) << names.output;
  // The first line is the set of distinct names over all faults, so it also shows that no other
  // file is blamed. The second is the last file of disk 1. ascii() writes the code point as the
  // four characters \x81, which is why the backslash is doubled here.
  EXPECT_EQ(names.output, "'C\\x81.002'\n'C\\x81.002'\n");
}

TEST(QdisksetSets, ASetIsOneKindOfDiskNamedLikeDiskOne) {
  qtest::ScratchDir t("qdiskset");
  make_small_image_set(t, t / "images");
  // "Disk 1"-style names, in any case.
  fs::create_directories(t / "named");
  // Three spellings in one set: a space, nothing or an underscore before the number, and .ima as
  // well as .img. They are recognised together as disks 1, 2 and 3 of the same set.
  fs::copy_file(t / "images" / "disk1.img", t / "named" / "Disk 1.IMG");
  fs::copy_file(t / "images" / "disk2.img", t / "named" / "DISK2.ima");
  fs::copy_file(t / "images" / "disk3.img", t / "named" / "disk_3.img");
  auto named = run_command(qdiskset("verify " + quoted(t / "named")));
  EXPECT_EQ(named.status, 0) << named.output;
  // Three disks one by one, the last mistyped: that one is named, not a mix of kinds.
  fs::path typo = t / "images" / "disk3.imgx";
  auto one_by_one = run_command(qdiskset("verify " + quoted(t / "images" / "disk1.img") + " " +
                                         quoted(t / "images" / "disk2.img") + " " + quoted(typo)));
  EXPECT_EQ(one_by_one.status, 2) << one_by_one.output;
  EXPECT_NE(one_by_one.output.find(typo.string() + ": no such disk\n"), std::string::npos)
      << one_by_one.output;

  // Folders beside images: refused, saying why; and build will not make such a set.
  auto folders = run_command(qdiskset("build " + quoted(t / "small") + " " + quoted(t / "images")));
  EXPECT_EQ(folders.status, 2) << folders.output;
  EXPECT_NE(folders.output.find("mix two kinds of disk"), std::string::npos) << folders.output;
  EXPECT_FALSE(fs::exists(t / "images" / "disk1"));
  // Nor one with two disks of a number, even with --force; and a refused build writes no disk
  // before it says no.
  for (const auto& [there, why] :
       {std::pair<std::string, std::string>{"Disk 2",
                                            "Disk 2: another disk 2; beside disk2 it would "
                                            "make two (move it away)"},
        {"disk3", "disk3: exists (give --force to replace it)"}}) {
    fs::path out = t / ("out-" + there);
    fs::create_directories(out / there);
    auto r = run_command(qdiskset("build " + quoted(t / "small") + " " + quoted(out)));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output, "qdiskset: " + (out / why).string() + "\n");
    // The planted folder is still the single entry. For disk3 this matters most: disks 1 and 2 had
    // free names and come first, yet neither was written before the refusal.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << there;
  }
  auto twice = run_command(
      qdiskset("build --force " + quoted(t / "small") + " " + quoted(t / "out-Disk 2")));
  EXPECT_EQ(twice.status, 2) << twice.output;
  // Adds one disk folder to a folder of images that was sound until now. Verify and extract both
  // have to refuse the mixture with status 2, as input they cannot take for a set, rather than
  // report a damaged one with 1.
  fs::create_directories(t / "images" / "Disk 2");
  auto mixed = run_command(qdiskset("verify " + quoted(t / "images")));
  EXPECT_EQ(mixed.status, 2) << mixed.output;
  EXPECT_NE(mixed.output.find("holds disk folders (\"Disk 2\") and disk images"), std::string::npos)
      << mixed.output;
  auto x = run_command(qdiskset("extract -o " + quoted(t / "out") + " " + quoted(t / "images")));
  EXPECT_EQ(x.status, 2) << x.output;
}

TEST(QdisksetSets, InstalledNamesAreUpperCaseAsDosCreatesThem) {
  qtest::ScratchDir t("qdiskset");
  for (int k = 1; k <= 3; ++k) fs::create_directories(t / ("disk" + std::to_string(k)));
  // The first row has a lower-case extension, as a hand-made catalogue may, and the second has
  // none. LOW.000 therefore installs as LOW.TXT and NOEXT.001 as NOEXT, without a dot at the end.
  qtest::write_file(t / "disk1" / "DISK0.INF", qtest::catalogue(2, 0, {{"txt", 5}, {"...", 3}}));
  qtest::write_file(t / "disk1" / "LOW.000", std::string("hello"));
  qtest::write_file(t / "disk1" / "NOEXT.001", std::string("abc"));
  qtest::write_file(t / "disk2" / "DISK1.INF", qtest::catalogue(0, 0, {}));
  qtest::write_file(t / "disk3" / "DISK2.INF", qtest::catalogue(0, 0, {}));
  auto list = run_command(qdiskset("list " + quoted(t.path())));
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("LOW.000       LOW.TXT\n"), std::string::npos) << list.output;
  auto x = run_command(qdiskset("extract -q -o " + quoted(t / "out") + " " + quoted(t.path())));
  ASSERT_EQ(x.status, 0) << x.output;
  auto files = qtest::folder_files(t / "out");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].first, "LOW.TXT");
  EXPECT_EQ(files[1].first, "NOEXT");
}

TEST(QdisksetSets, Big5NamesKeepTheirTrailBytesInEitherCase) {
  // 乙 (A4 41) and 兀 (A4 61): trail bytes that look like letters, never to be case-folded.
  const std::string yi = "\xA4\x41", wu = "\xA4\x61";
  using Names = std::vector<std::string>;
  for (bool images : {false, true}) {
    SCOPED_TRACE(images ? "images" : "folders");
    qtest::ScratchDir t("qdiskset");
    auto cat = qtest::catalogue(2, 0, {{"DAT", 5}, {"txt", 3}});
    // The folder form holds the names in UTF-8, as the host does. For images they are replaced
    // further down by plain names, which are then overwritten with the Big5 bytes in the finished
    // directory.
    std::vector<qtest::ImageItem> first = {{"DISK0.INF", std::string(cat.begin(), cat.end())},
                                           {"\u4E59.000", "hello"},
                                           {"\u5140.001", "abc"}};
    for (int k = 1; k <= 3; ++k) {
      // Each disk starts with just its catalogue, DISK0.INF to DISK2.INF. Disk 1 is then replaced
      // by the full list, and disks 2 and 3 get an empty catalogue as content, since a set needs
      // all three.
      std::vector<qtest::ImageItem> items = {{"DISK" + std::to_string(k - 1) + ".INF"}};
      if (k == 1) items = first;
      if (k > 1) {
        auto empty = qtest::catalogue(0, 0, {});
        items[0].content.assign(empty.begin(), empty.end());
      }
      fs::path disk = t / ("disk" + std::to_string(k) + (images ? ".img" : ""));
      if (!images) {
        fs::create_directories(disk);
        for (const auto& item : items) qtest::write_file(disk / item.dos_path, item.content);
        continue;
      }
      if (k == 1) items[1].dos_path = "YI.000", items[2].dos_path = "WU.001";
      qtest::make_image(disk, items);
      if (k == 1) {
        // The search and the replacement are both full 11-byte names: two bytes of Big5, six
        // spaces to fill the name to eight, and three digits. A different length would shift the
        // extension.
        qtest::rename_stored_entry(disk, "YI      000", yi + "      000");
        qtest::rename_stored_entry(disk, "WU      001", wu + "      001");
      }
    }
    // The option becomes part of the folder's name, "out" or "out-L", so the two runs do not meet
    // in one place, and the bytes written by the second can be read back afterwards.
    auto names_in = [&](const char* options) {
      fs::path out = t / (std::string("out") + options);
      auto x = run_command(qdiskset(std::string("extract -q ") + options + " -o " + quoted(out) +
                                    " " + quoted(t.path())));
      EXPECT_EQ(x.status, 0) << x.output;
      Names names;
      for (const auto& [name, bytes] : qtest::folder_files(out)) names.push_back(name);
      return names;
    };
    // Folding byte by byte would turn A4 41 into A4 61 and back, which makes one character the
    // other. The catalogue's "txt" still comes out as TXT, because just its letters are folded;
    // with -L the same extensions become dat and txt while both characters stay.
    EXPECT_EQ(names_in(""), (Names{"\u4E59.DAT", "\u5140.TXT"}));
    EXPECT_EQ(names_in("-L"), (Names{"\u4E59.dat", "\u5140.txt"}));
    EXPECT_EQ(qtest::read_file(t / "out-L" / "\u5140.txt"),
              std::vector<std::uint8_t>({'a', 'b', 'c'}));
  }
}

// A folder disk holds what the emulated PC shows of it: a link is followed while it stays
// inside the folder, and two host files under one DOS name are a name it opens for neither.
TEST(QdisksetSets, AFolderDiskHoldsWhatTheEmulatedPcShowsOfIt) {
  // plant gets the folder of disk 1 and a folder outside the set and changes the sound set made
  // for each case. Where fault is null, left_out is not looked at. The two cases of one DOS name
  // need a host file system that tells f.001 from F.001, or the copy would be the same file.
  struct Case {
    const char* name;
    void (*plant)(const fs::path& disk1, const fs::path& outside);
    const char* fault;     // nullptr: sound
    const char* left_out;  // what --force says of what it leaves out
  } cases[] = {
      {"a link inside",
       [](const fs::path& d, const fs::path&) {
         // The real bytes move to a name that is no volume file, and the link is relative, so it
         // resolves inside the folder of disk 1.
         fs::rename(d / "F.001", d / "f.bytes");
         fs::create_symlink("f.bytes", d / "F.001");
       },
       nullptr, nullptr},
      {"a link out of the folder",
       [](const fs::path& d, const fs::path& outside) {
         // The same bytes, readable by the host, but one folder further out. Verify must treat the
         // file as absent, not read it through the link.
         fs::rename(d / "F.001", outside / "F.001");
         fs::create_symlink(outside / "F.001", d / "F.001");
       },
       "DISK0.INF: row 1 (*.001): no volume file with this number",
       "the installer stops at disk 1"},
      {"a named pipe",
       [](const fs::path& d, const fs::path&) {
         fs::remove(d / "F.001");
         ::mkfifo((d / "F.001").c_str(), 0600);
       },
       "DISK0.INF: row 1 (*.001): no volume file with this number",
       "the installer stops at disk 1"},
      {"two volume files of one DOS name",
       [](const fs::path& d, const fs::path&) { fs::copy_file(d / "F.001", d / "f.001"); },
       "F.001: its DOS name F.001 is also that of f.001 there; the emulated PC opens none of them",
       "F.DAT not written"},
      {"two catalogues of one DOS name",
       [](const fs::path& d, const fs::path&) { fs::copy_file(d / "DISK0.INF", d / "disk0.inf"); },
       "DISK0.INF: cannot be read: ", "the installer stops at disk 1 ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::ScratchDir t("qdiskset");
    fs::path set = t / "set";
    for (int k = 1; k <= 3; ++k) fs::create_directories(set / ("disk" + std::to_string(k)));
    fs::create_directories(t / "outside");
    qtest::write_file(set / "disk1" / "DISK0.INF",
                      qtest::catalogue(2, 0, {{"EXE", 500}, {"DAT", 1000}}));
    qtest::write_file(set / "disk1" / "Q.000", qtest::pattern_bytes(500, 1));
    qtest::write_file(set / "disk1" / "F.001", qtest::pattern_bytes(1000, 2));
    qtest::write_file(set / "disk2" / "DISK1.INF", qtest::catalogue(0, 0, {}));
    qtest::write_file(set / "disk3" / "DISK2.INF", qtest::catalogue(0, 0, {}));
    c.plant(set / "disk1", t / "outside");
    auto v = run_command(qdiskset("verify " + quoted(set)));
    auto x = run_command(qdiskset("extract -q -o " + quoted(t / "out") + " " + quoted(set)));
    if (!c.fault) {
      EXPECT_EQ(v.status, 0) << v.output;
      EXPECT_EQ(x.status, 0) << x.output;
      EXPECT_EQ(qtest::read_file(t / "out" / "F.DAT"), qtest::pattern_bytes(1000, 2));
      continue;
    }
    EXPECT_EQ(v.status, 1) << v.output;
    const std::string disk1 = set.string() + ": fault: disk 1 (" + (set / "disk1").string() + "): ";
    auto lines = lines_of(v.output);
    // Prefix and text must be on the same line. Two separate searches through the output would
    // also accept the right fault reported for another disk.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind(disk1, 0) == 0 && line.find(c.fault) != std::string::npos;
    })) << v.output;
    EXPECT_EQ(x.status, 1) << x.output;
    EXPECT_NE(x.output.find("nothing extracted"), std::string::npos) << x.output;
    auto forced =
        run_command(qdiskset("extract --force -q -o " + quoted(t / "forced") + " " + quoted(set)));
    EXPECT_EQ(forced.status, 1) << forced.output;
    EXPECT_NE(forced.output.find(c.left_out), std::string::npos) << forced.output;
    // F.DAT is missing after a forced run in each of the faulty cases, whether the run leaves out
    // that file alone or stops at disk 1.
    EXPECT_FALSE(fs::exists(t / "forced" / "F.DAT"));
    // The catalogue is there in every case, readable or not.
    auto listed = run_command(qdiskset("list " + quoted(set)));
    EXPECT_EQ(listed.status, 1) << listed.output;
    EXPECT_EQ(listed.output.find("no catalogue"), std::string::npos) << listed.output;
  }
}

TEST(QdisksetSets, ANameWithNoHostFormIsWhereExtractStopsAsTheInstallerDoes) {
  qtest::ScratchDir t("qdiskset");
  for (int k = 1; k <= 3; ++k) fs::create_directories(t / ("disk" + std::to_string(k)));
  // The second row's extension ends in half a Big5 character: R.A\xB3 has no host name.
  qtest::write_file(t / "disk1" / "DISK0.INF",
                    qtest::catalogue(3, 0, {{"DAT", 5}, {"A\xB3.", 3}, {"TXT", 2}}));
  // Three small files around the bad name: Q.000 before it, R.001 with it and S.002 after it.
  // Where a run stops can be read from which of them it wrote.
  qtest::write_file(t / "disk1" / "Q.000", std::string("hello"));
  qtest::write_file(t / "disk1" / "R.001", std::string("abc"));
  qtest::write_file(t / "disk1" / "S.002", std::string("ok"));
  qtest::write_file(t / "disk2" / "DISK1.INF", qtest::catalogue(0, 0, {}));
  qtest::write_file(t / "disk3" / "DISK2.INF", qtest::catalogue(0, 0, {}));
  const std::string disk1 = "disk 1 (" + (t / "disk1").string() + "): ";
  auto v = run_command(qdiskset("verify " + quoted(t.path())));
  EXPECT_EQ(v.status, 1) << v.output;
  EXPECT_NE(v.output.find(disk1 + "R.001: row 1 (*.001): Ext A\\xB3. gives R.A\\xB3, not a name "
                                  "DOS can create"),
            std::string::npos)
      << v.output;
  auto x = run_command(qdiskset("extract -q -o " + quoted(t / "out") + " " + quoted(t.path())));
  EXPECT_EQ(x.status, 1) << x.output;
  // Without --force the check comes before any writing, so not even Q.DAT, which comes before the
  // bad name, may be there.
  EXPECT_FALSE(fs::exists(t / "out"));
  auto forced =
      run_command(qdiskset("extract --force -q -o " + quoted(t / "out") + " " + quoted(t.path())));
  EXPECT_EQ(forced.status, 1) << forced.output;
  EXPECT_NE(forced.output.find("the installer stops at " + disk1 +
                               "R.001: the catalogue names it \"R.A\\xB3\", which DOS cannot "
                               "create; what comes after it is not written"),
            std::string::npos)
      << forced.output;
  auto files = qtest::folder_files(t / "out");
  // S.002 has a good name and good bytes but comes after the stop, so it is left out like R.001.
  // Continuing with it would give a result the installer does not.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].first, "Q.DAT");
}

// Host names are UTF-8; the disks hold their Big5 DOS names, as the emulated PC reads them,
// and folder disks the same UTF-8 names again.
TEST(QdisksetSets, BuildStoresUtf8HostNamesAsTheirBig5DosNames) {
  // One game file in its four forms. Where a digit follows a hex escape, the stored name is split
  // into two literals: "\xB8002" would be read as one escape with too large a value.
  struct Game {
    std::string host;    // in the game folder, and as installed
    std::string volume;  // the volume file's host name on a folder disk
    std::string stored;  // its image entry's 11 name bytes
    std::string ext;     // its catalogue row's extension bytes
  };
  // In DOS name order. 檔 (C0 C9) is an extension; 兀 (A4 61) has a trail byte like 'a';
  // 遊戲遊戲 is 8 bytes in Big5 (12 in UTF-8); 噚 (E5 40) starts with the byte that marks a
  // deleted entry, so its entry holds 05h there.
  const Game games[] = {
      {"README.\u6A94", "README.000", "README  000", "\xC0\xC9."},
      {"\u5140.DAT", "\u5140.001", "\xA4\x61      001", "DAT"},
      {"\u904A\u6232\u904A\u6232.DAT", "\u904A\u6232\u904A\u6232.002",
       "\xB9\x43\xC0\xB8\xB9\x43\xC0\xB8"
       "002",
       "DAT"},
      {"\u565A.TXT", "\u565A.003", "\x05\x40      003", "TXT"},
  };
  qtest::ScratchDir t("qdiskset");
  fs::create_directories(t / "game");
  std::vector<qtest::CatalogueRow> rows;
  // Files and catalogue rows are made from the same numbers, 700, 800, 900 and 1000 bytes, so the
  // catalogue built here can be compared with the program's byte for byte. The position in the
  // list is also the volume number, so the games must stay in the order build sorts them.
  for (std::uint32_t i = 0; i < std::size(games); ++i) {
    qtest::write_file(t / "game" / games[i].host, qtest::pattern_bytes(700 + 100 * i, i));
    rows.push_back({games[i].ext, 700 + 100 * i});
  }
  for (const char* form : {"", "--images"}) {
    SCOPED_TRACE(*form ? "images" : "folders");
    fs::path set = t / (std::string("set") + form);
    auto built = run_command(
        qdiskset(std::string("build ") + form + " " + quoted(t / "game") + " " + quoted(set)));
    ASSERT_EQ(built.status, 0) << built.output;
    if (*form) {
      auto fsck = run_command("fsck.fat -n " + quoted(set / "disk1.img"));
      EXPECT_EQ(fsck.status, 0) << fsck.output;
      auto img = qtest::read_file(set / "disk1.img");
      // Entries 0 and 1 are the label and the catalogue, so game i is found in entry 2 + i. The 11
      // raw bytes are compared, not a decoded name, which is what shows the 05h in place of a
      // leading E5h.
      for (int i = 0; i < static_cast<int>(std::size(games)); ++i)
        EXPECT_EQ(std::string(img.begin() + static_cast<std::ptrdiff_t>(entry_at(2 + i)),
                              img.begin() + static_cast<std::ptrdiff_t>(entry_at(2 + i) + 11)),
                  games[i].stored)
            << games[i].host;
    } else {
      for (const Game& g : games) EXPECT_TRUE(fs::exists(set / "disk1" / g.volume)) << g.volume;
      EXPECT_EQ(qtest::read_file(set / "disk1" / "DISK0.INF"), qtest::catalogue(4, 0, rows));
    }
    auto verify = run_command(qdiskset("verify " + quoted(set)));
    EXPECT_EQ(verify.status, 0) << verify.output;
    fs::path out = t / (std::string("out") + form);
    auto x = run_command(qdiskset("extract -q -o " + quoted(out) + " " + quoted(set)));
    ASSERT_EQ(x.status, 0) << x.output;
    // Closes the circle: UTF-8 names went into Big5 or folder names and must come back as the same
    // UTF-8 names, from either kind of set.
    expect_same_tree(t / "game", out);
  }
  // A layout names the files as the host does, in any case.
  qtest::write_file(t / "layout",
                    "\u565a.txt\n--\nreadme.\u6A94\n\u5140.dat\n--\n"
                    "\u904A\u6232\u904A\u6232.DAT\n");
  auto laid = run_command(qdiskset("build --layout " + quoted(t / "layout") + " " +
                                   quoted(t / "game") + " " + quoted(t / "laid")));
  ASSERT_EQ(laid.status, 0) << laid.output;
  // The layout decides the number here, not the name order of the sets above. U+565A.TXT was 003
  // there and is 000 now; disk 2 takes 001 and 002, and the last file gets 003 on disk 3. The
  // layout spells the names in lower case, but the volume file takes its name from the DOS form.
  EXPECT_TRUE(fs::exists(t / "laid" / "disk1" / "\u565A.000"));
  EXPECT_TRUE(fs::exists(t / "laid" / "disk3" / "\u904A\u6232\u904A\u6232.003"));
}

// Text output shows a DOS name's Big5 characters as UTF-8 and the bytes that do not convert
// as \xNN; --json keeps each byte of a name as one code point.
TEST(QdisksetSets, TextShowsBig5NamesAsUtf8AndJsonKeepsTheirBytes) {
  struct Stored {
    std::string made, bytes;  // the 11 bytes mtools stores, and those the entry gets instead
  };
  // 乙 (A4 41); 癒 (C2 A1), whose bytes are also the UTF-8 of ¡; FA 41, a code Big5 leaves to
  // users, which does not convert; 說明 (BB A1 A9 FA), a file no row uses.
  const Stored stored[] = {{"YI      000", "\xA4\x41      000"},
                           {"YU      001", "\xC2\xA1      001"},
                           {"FA      002", "\xFA\x41      002"},
                           {"SM      TXT", "\xBB\xA1\xA9\xFA    TXT"}};
  qtest::ScratchDir t("qdiskset");
  fs::path set = t / "set";
  fs::create_directories(set);
  auto text = [](std::vector<std::uint8_t> b) { return std::string(b.begin(), b.end()); };
  // The third row's destination, FA 41.TXT, has no host form: the installer stops there.
  qtest::make_image(
      set / "disk1.img",
      {{"DISK0.INF", text(qtest::catalogue(3, 0, {{"DAT", 5}, {"\xC0\xC9.", 3}, {"TXT", 2}}))},
       {"YI.000", "hello"},
       {"YU.001", "abc"},
       {"FA.002", "ok"},
       {"SM.TXT", "note"}});
  // The image is made with plain names and patched afterwards, entry by entry, so the stored bytes
  // are exactly those of the table, whatever mtools would have done with such characters.
  for (const Stored& s : stored) qtest::rename_stored_entry(set / "disk1.img", s.made, s.bytes);
  qtest::make_image(set / "disk2.img", {{"DISK1.INF", text(qtest::catalogue(0, 0, {}))}});
  qtest::make_image(set / "disk3.img", {{"DISK2.INF", text(qtest::catalogue(0, 0, {}))}});
  const std::string disk1 = "disk 1 (" + (set / "disk1.img").string() + "): ";
  // Both bytes of the pair are shown as numbers, even 41h, which alone would be the letter A: the
  // pair as a whole has no character, so neither half is shown as text.
  const std::string stop = disk1 + "\\xFA\\x41.002: ";

  auto list = run_command(qdiskset("list --hashes " + quoted(set)));
  EXPECT_EQ(list.status, 1) << list.output;
  for (const char* line :
       {"  DAT  \u4E59.000        \u4E59.DAT\n", "  \u6A94.  \u7652.001        \u7652.\u6A94\n",
        "  TXT  \\xFA\\x41.002  \n", "  other file: \u8AAA\u660E.TXT (4 bytes)\n",
        ": installs \u4E59.DAT: 5 bytes", ": installs \u7652.\u6A94: 3 bytes",
        ": damaged, 1 fault (qdiskset verify names them)\n"})
    EXPECT_NE(list.output.find(line), std::string::npos) << line << "\n" << list.output;

  auto verify = run_command(qdiskset("verify " + quoted(set)));
  EXPECT_EQ(verify.status, 1) << verify.output;
  EXPECT_NE(verify.output.find(stop + "row 2 (*.002): Ext TXT gives \\xFA\\x41.TXT, not a name DOS "
                                      "can create\n"),
            std::string::npos)
      << verify.output;
  // The same fault lines from --json, which is strict UTF-8.
  auto json = run_command(qdiskset("verify --json " + quoted(set)));
  EXPECT_EQ(json.status, 1) << json.output;
  // Checks one direction: each fault line and verdict rebuilt from the JSON must also stand in the
  // text output. The "installed" sum is skipped, as the text has no such line.
  for (const std::string& line : lines_of(json_facts(t, json.output)))
    if (line.rfind("installed ", 0) != 0) {
      EXPECT_NE(verify.output.find(line + "\n"), std::string::npos) << line << "\n"
                                                                    << verify.output;
    }
  // decode('utf-8') fails on any invalid byte, so it tests the encoding of the whole document.
  // bytes(map(ord, ...)) then turns each code point back into one byte and fails for any above
  // FFh, so a name written as real Unicode characters would end the script with an error.
  qtest::write_file(t / "names.py",
                    std::string("import json, sys\n"
                                "s = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'))\n"
                                "for f in s['disks'][0]['files'] + s['installed']:\n"
                                "    print(bytes(map(ord, f['name'])).hex())\n"
                                "print(bytes(map(ord, s['faults'][0]['file'])).hex())\n"));
  qtest::write_file(t / "set.json", json.output);
  auto names = run_command("python3 " + quoted(t / "names.py") + " " + quoted(t / "set.json"));
  EXPECT_EQ(names.status, 0) << names.output;
  // The five files of disk 1, then the two installed names, then the file of the first fault. In
  // a4412e303030 the bytes A4 41 are the character, 2E the dot and 30 30 30 the number. The row's
  // extension C0 C9 followed by a dot ends as c0c9: the dot is filler and not part of the name.
  // The third row installs nothing, so it has no line among the installed names.
  EXPECT_EQ(names.output,
            "4449534b302e494e46\n"  // DISK0.INF
            "a4412e303030\nc2a12e303031\nfa412e303032\nbba1a9fa2e545854\n"
            "a4412e444154\nc2a12ec0c9\n"  // installed: 乙.DAT, 癒.檔
            "fa412e303032\n");

  // extract names what it stops at the same way, and writes the others under UTF-8 names.
  auto x = run_command(qdiskset("extract --force -q -o " + quoted(t / "out") + " " + quoted(set)));
  EXPECT_EQ(x.status, 1) << x.output;
  EXPECT_NE(x.output.find("the installer stops at " + stop +
                          "the catalogue names it \"\\xFA\\x41.TXT\", which DOS cannot create"),
            std::string::npos)
      << x.output;
  std::vector<std::string> written;
  for (const auto& [name, bytes] : qtest::folder_files(t / "out")) written.push_back(name);
  EXPECT_EQ(written, (std::vector<std::string>{"\u4E59.DAT", "\u7652.\u6A94"}));
}

// A link or a named pipe planted where build or extract writes: nothing outside the set
// changes; a name already there stops the run unless replacing is asked for, and what is not
// a file (or, for a folder disk, a folder) stops it even then, with one line and status 2.
TEST(Qdiskset, OutputsNeverGoThroughALinkOrAPipePlantedAtTheirNames) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "game", false);
  ASSERT_EQ(run_command(qdiskset("build " + quoted(t / "game") + " " + quoted(t / "set"))).status,
            0);
  fs::create_directories(t / "outside");
  qtest::write_file(t / "outside" / "kept", std::string("outside\n"));
  // name is the first thing the command would write in its output folder, and not_what the kind of
  // thing that belongs there. run leaves out the folder, so the loop can append a new one and, for
  // the second run, the option after it.
  struct Output {
    std::string name, run, force, not_what;  // run: the command line less the output folder
  } outputs[] = {
      {"disk1", "build " + quoted(t / "game"), "--force", "folder"},
      {"disk1.img", "build --images " + quoted(t / "game"), "--force", "file"},
      {"QEL1.EXE", "extract " + quoted(t / "set") + " -o", "--overwrite", "file"},
  };
  int n = 0;
  for (const auto& o : outputs) {
    // Nine combinations, each in a new folder out0 to out8, so a leftover of one cannot affect the
    // next.
    for (const std::string plant : {"link", "dangling", "pipe"}) {
      fs::path dir = t / ("out" + std::to_string(n++));
      fs::create_directories(dir);
      fs::path at = dir / o.name;
      // The link leads to something of the kind the program wants to write, a folder for disk1 and
      // a file for the others. Following it would therefore succeed without an error and show up
      // just in the outside folder.
      if (plant == "link")
        fs::create_symlink(o.not_what == "folder" ? t / "outside" : t / "outside" / "kept", at);
      // A link to nothing needs a look at the link itself: a check that follows it would find no
      // file, and a write through it would create "none" outside. The message expected below is
      // the same "exists" as for a link that works.
      if (plant == "dangling") fs::create_symlink(t / "outside" / "none", at);
      if (plant == "pipe") {
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      }
      std::string what = o.name + " (" + plant + ")";
      auto r = run_command(qdiskset(o.run + " " + quoted(dir)));
      EXPECT_EQ(r.status, 2) << what << ": " << r.output;
      EXPECT_EQ(r.output,
                "qdiskset: " + at.string() + ": exists (give " + o.force + " to replace it)\n")
          << what;
      auto forced = run_command(qdiskset(o.run + " " + quoted(dir) + " " + o.force));
      if (plant == "pipe") {
        EXPECT_EQ(forced.status, 2) << what << ": " << forced.output;
        EXPECT_EQ(forced.output,
                  "qdiskset: " + at.string() + ": is a named pipe, not a " + o.not_what + "\n")
            << what;
        // The pipe must still be there, neither removed nor opened for writing, which would wait
        // for a reader.
        EXPECT_TRUE(fs::is_fifo(at)) << what;
      } else {
        EXPECT_EQ(forced.status, 0) << what << ": " << forced.output;
        EXPECT_FALSE(fs::is_symlink(at)) << what;  // the link itself was replaced
        EXPECT_TRUE(o.not_what == "folder" ? fs::is_directory(at) : fs::is_regular_file(at))
            << what;
      }
      std::vector<std::string> outside;
      // Run after each plant, forced runs included, so the folder outside must hold nothing but
      // "kept" the whole time. Together with the comparison of its text this covers a file
      // created, removed or overwritten through a link.
      for (const auto& e : fs::directory_iterator(t / "outside"))
        outside.push_back(e.path().filename().string());
      EXPECT_EQ(outside, std::vector<std::string>{"kept"}) << what;
      std::vector<std::uint8_t> kept = qtest::read_file(t / "outside" / "kept");
      EXPECT_EQ(std::string(kept.begin(), kept.end()), "outside\n") << what;
    }
  }
}

// With --overwrite (or build --force), a folder or a pipe at a later name stops the run
// before anything is written, as a name already there does without it.
TEST(Qdiskset, ReplacingChecksEveryNameBeforeWritingOne) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "game", false);
  ASSERT_EQ(run_command(qdiskset("build " + quoted(t / "game") + " " + quoted(t / "set"))).status,
            0);
  for (const std::string plant : {"folder", "pipe"}) {
    // README sorts last of the game's names, so a program that checked each name just before
    // writing it would already have written F0.DAT to QEL1.EXE when it reached the obstacle.
    fs::path out = t / ("out-" + plant), at = out / "README";  // the last name written
    fs::create_directories(out);
    if (plant == "folder") fs::create_directories(at);
    if (plant == "pipe") {
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    }
    auto r =
        run_command(qdiskset("extract -q --overwrite " + quoted(t / "set") + " -o " + quoted(out)));
    EXPECT_EQ(r.status, 2) << plant << ": " << r.output;
    EXPECT_NE(r.output.find(at.string() + ": is a "), std::string::npos) << r.output;
    // The planted entry alone is left, which proves that no file and no temporary was written
    // first.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << plant;
  }
  make_game(t / "changed", false);
  // The same length as the old F0.DAT but another pattern, 50 instead of 0, so disk 1 differs in
  // its bytes even where sizes agree. Without this change an early rewrite of disk 1 could not be
  // seen.
  qtest::write_file(t / "changed" / "F0.DAT", qtest::pattern_bytes(20000, 50));
  for (const std::string images : {"", "--images "}) {
    fs::path out = t / ("built" + images);
    ASSERT_EQ(
        run_command(qdiskset("build " + images + quoted(t / "game") + " " + quoted(out))).status,
        0);
    // The set is first built in full, then its third disk is replaced by a pipe. F0.DAT has number
    // 000 on disk 1, so this path is among the first that a build writing as it goes would
    // replace, and the pipe is at the last.
    fs::path first = out / (images.empty() ? "disk1/F0.000" : "disk1.img");
    fs::path at = out / (images.empty() ? "disk3" : "disk3.img");
    fs::remove_all(at);
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    ASSERT_TRUE(fs::is_regular_file(first));
    std::vector<std::uint8_t> before = qtest::read_file(first);
    auto r = run_command(
        qdiskset("build --force " + images + quoted(t / "changed") + " " + quoted(out)));
    EXPECT_EQ(r.status, 2) << images << r.output;
    EXPECT_NE(r.output.find(at.string() + ": is a named pipe"), std::string::npos) << r.output;
    // Still the old bytes: disks 1 and 2 could have been replaced without trouble, but the build
    // must see the pipe on disk 3 before it touches them.
    EXPECT_EQ(qtest::read_file(first), before) << images;
  }
}

// A damaged image whose catalogue row and directory entry both claim 4 GB for A.000: --force
// leaves that file out and writes the others, in a process of 256 MB, reading in blocks.
TEST(Qdiskset, ExtractForceNeverHoldsWhatARowClaims) {
  qtest::ScratchDir t("qdiskset");
  make_small_image_set(t, t / "set");
  fs::path disk1 = t / "set" / "disk1.img";
  std::vector<std::uint8_t> img = qtest::read_file(disk1);
  // Turns the catalogue's cluster into a byte offset. The data area starts at sector 33, after the
  // root at 19 and its 14 sectors (224 entries of 32 bytes), and its first cluster has number 2.
  // Cluster 2 is thus at 33 x 512 = 16896.
  std::size_t catalogue = (33 + first_cluster(img, 1) - 2) * 512;  // data from sector 33
  // Raises two sizes in step: the one in A.000's directory entry, at offset 28, and the one in the
  // first catalogue row, after 6 bytes of header and 4 of extension. Both then claim 4,294,967,295
  // bytes, so the row and the entry do not contradict each other and the claim is left for the
  // read itself to disprove.
  for (int k = 0; k < 4; ++k) img[entry_at(2) + 28 + k] = img[catalogue + 6 + 4 + k] = 0xFF;
  qtest::write_file(disk1, img);
  // A program that set aside the claimed size before reading could not get it under the cap and
  // would fail before reaching B.DAT and C.DAT, which must come out whole.
  auto r = run_command(qtest::under_memory_cap(
      qdiskset("extract --force -q -o " + quoted(t / "out") + " " + quoted(t / "set"))));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("qdiskset: A.DAT not written: "), std::string::npos) << r.output;
  EXPECT_EQ(qtest::read_file(t / "out" / "B.DAT"), qtest::pattern_bytes(3000, 2));
  EXPECT_EQ(qtest::read_file(t / "out" / "C.DAT"), qtest::pattern_bytes(2000, 3));
  EXPECT_FALSE(fs::exists(t / "out" / "A.DAT"));
}

// Every file and folder below dir by its path there, with a file's bytes (a folder's are empty,
// its path ends in '/').
std::map<std::string, std::vector<std::uint8_t>> tree_of(const fs::path& dir) {
  // A map sorts by path, so two trees can be compared with == however the file system lists them.
  // The slash after a folder's name keeps an empty folder apart from an empty file, and
  // temporaries are listed like anything else, which is how the tests below notice one left
  // behind.
  std::map<std::string, std::vector<std::uint8_t>> tree;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string at = fs::relative(e.path(), dir).string();
    if (e.is_directory())
      tree[at + "/"] = {};
    else
      tree[at] = qtest::read_file(e.path());
  }
  return tree;
}

// Ctrl+C or SIGTERM while build or extract writes: the run ends with 128 + the signal, what
// was finished before it stays, every other target is as it was, and no temporary is left.
// The signal is raised inside qdiskset right after its Nth temporary is made
// (raise_at_part.cpp), so that it lands mid-run at a known point.
TEST(QdisksetStop, ASignalMidRunKeepsFinishedAndOldFilesAndLeavesNoTemporary) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "old");
  make_game(t / "new");
  // Old and new differ in F0.DAT and HUGE.BIN alone, with equal lengths. A target that was
  // replaced too early, or not replaced when it should have been, therefore shows in its bytes.
  qtest::write_file(t / "new" / "F0.DAT", qtest::pattern_bytes(20000, 50));
  qtest::write_file(t / "new" / "HUGE.BIN", qtest::pattern_bytes(3000000, 51));
  // Makes "old-set" with folders and "old-set--images" with images; the cases name them in their
  // before field.
  for (const char* form : {"", "--images"})
    ASSERT_EQ(run_command(qdiskset(std::string("build ") + form + " " + quoted(t / "old") + " " +
                                   quoted(t / (std::string("old-set") + form))))
                  .status,
              0);
  ASSERT_EQ(
      run_command(qdiskset("build " + quoted(t / "new") + " " + quoted(t / "new-set"))).status, 0);
  ASSERT_EQ(
      run_command(qdiskset("extract -q -o " + quoted(t / "old-out") + " " + quoted(t / "old-set")))
          .status,
      0);
  // The temporaries of disk1 of a folder set: its folder and each file in it.
  const int made_for_disk1 =
      1 + static_cast<int>(qtest::folder_files(t / "new-set" / "disk1").size());
  struct Case {
    std::string name, run;  // run: the command line, less the output folder
    std::string before;     // what the output folder holds first
    int signal, at;         // raised right after the at-th temporary is made
    std::string finished;   // the one target written before the signal came
  } cases[] = {
      {"build", "build --force " + quoted(t / "new"), "old-set", SIGINT,
       made_for_disk1 + 2 /* disk2's catalogue */, "disk1"},
      {"build --images", "build --images --force " + quoted(t / "new"), "old-set--images", SIGTERM,
       2, "disk1.img"},
      {"extract", "extract -q --overwrite " + quoted(t / "new-set") + " -o", "old-out", SIGINT, 2,
       "F0.DAT"},
      {"extract, hung up", "extract -q --overwrite " + quoted(t / "new-set") + " -o", "old-out",
       SIGHUP, 2, "F0.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two copies of the same starting state: one run is stopped, the other is allowed to finish
    // and shows what a completed target looks like.
    fs::path stopped = t / ("stopped " + c.name), whole = t / ("whole " + c.name);
    fs::copy(t / c.before, stopped, fs::copy_options::recursive);
    fs::copy(t / c.before, whole, fs::copy_options::recursive);
    ASSERT_EQ(run_command(qdiskset(c.run + " " + quoted(whole))).status, 0);
    // LD_PRELOAD puts the helper library into qdiskset, and the variables after it say when to
    // raise which signal. In a build with AddressSanitizer its runtime expects to be loaded first
    // and refuses to start otherwise; verify_asan_link_order=0, added to the options already set,
    // turns that check off.
    auto r = run_command("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 LD_PRELOAD=" +
                         quoted(QTEST_RAISE_AT_PART) + " QTEST_RAISE_AT=" + std::to_string(c.at) +
                         " QTEST_RAISE_SIGNAL=" + std::to_string(c.signal) + " " +
                         qdiskset(c.run + " " + quoted(stopped)));
    // The usual shell convention: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
    EXPECT_EQ(r.status, 128 + c.signal) << r.output;
    EXPECT_NE(r.output.find(std::string("stopped by ") + (c.signal == SIGINT   ? "SIGINT"
                                                          : c.signal == SIGHUP ? "SIGHUP"
                                                                               : "SIGTERM")),
              std::string::npos)
        << r.output;
    // Builds the expected tree from both copies: the old state, with whatever belongs to the
    // finished target taken from the completed run.
    auto want = tree_of(t / c.before);
    auto finished = tree_of(whole);
    // The old entries of the finished target go first, so a file that the new disk no longer has
    // is not expected. The prefix "disk1" covers the folder's own entry "disk1/" and everything in
    // it. erase returns the next position, as the erased iterator may not be used again.
    for (auto it = want.begin(); it != want.end();)
      it = it->first.rfind(c.finished, 0) == 0 ? want.erase(it) : std::next(it);
    for (const auto& [at, bytes] : finished)
      if (at.rfind(c.finished, 0) == 0) want[at] = bytes;
    auto got = tree_of(stopped);
    // Equal sizes, together with the loop finding each path in want, mean that the two trees have
    // the same paths. The loop then names a leftover or a changed file, where a plain comparison
    // would just say that they differ.
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [at, bytes] : got) {
      auto it = want.find(at);
      if (it == want.end()) {
        ADD_FAILURE() << at << " left behind";
        continue;
      }
      EXPECT_TRUE(bytes == it->second) << at << " differs";
    }
  }
}

// Ctrl+C while extract checks the set (reading every file for its digests) ends the run at
// once: no file is read after the signal, and nothing is written.
TEST(QdisksetStop, ASignalWhileTheSetIsCheckedActsAtOnce) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "game");
  ASSERT_EQ(run_command(qdiskset("build " + quoted(t / "game") + " " + quoted(t / "set"))).status,
            0);
  // Uses the helper's count of reads instead of its count of temporaries, because at this stage
  // extract has not yet made any.
  auto r = run_command("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 LD_PRELOAD=" +
                       quoted(QTEST_RAISE_AT_PART) +
                       " QTEST_RAISE_AT_READ=2 QTEST_RAISE_SIGNAL=" + std::to_string(SIGINT) + " " +
                       qdiskset("extract -q " + quoted(t / "set") + " -o " + quoted(t / "out")));
  // 130 is 128 + 2, the number of SIGINT.
  EXPECT_EQ(r.status, 130) << r.output;
  EXPECT_EQ(r.output.find("a read after the signal"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(t / "out" / "QEL1.EXE"));
}

// build --force over a folder set, killed right after its first rename of disk1: disk1 is
// there, whole, old or new (swapped in one step, never moved aside first).
TEST(QdisksetStop, ABuildKilledAtItsRenameLeavesDiskOneInPlace) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "old", false);
  make_game(t / "new", false);
  // One file differs, in content and not in length, so the old and the new disk 1 have the same
  // names and sizes and can be told apart by the bytes of F0.DAT's volume file.
  qtest::write_file(t / "new" / "F0.DAT", qtest::pattern_bytes(20000, 50));
  for (const char* game : {"old", "new"})
    ASSERT_EQ(run_command(qdiskset("build " + quoted(t / game) + " " +
                                   quoted(t / (std::string(game) + "-set"))))
                  .status,
              0);
  fs::copy(t / "old-set", t / "out", fs::copy_options::recursive);
  // SIGKILL cannot be caught, so no handler and no cleanup runs. What is on the disk afterwards is
  // exactly what the steps up to the rename left there, as after a power cut in mid-run.
  auto r = run_command("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 LD_PRELOAD=" +
                       quoted(QTEST_RAISE_AT_PART) + " QTEST_RAISE_AT_RENAME=disk1 " +
                       "QTEST_RAISE_SIGNAL=" + std::to_string(SIGKILL) + " " +
                       qdiskset("build --force " + quoted(t / "new") + " " + quoted(t / "out")));
  EXPECT_NE(r.status, 0) << r.output;  // killed
  ASSERT_TRUE(fs::is_directory(t / "out" / "disk1"));
  auto got = tree_of(t / "out" / "disk1");
  // The whole folder must equal one of the two versions. A mixture of old and new files, or a disk
  // with a file missing, matches neither. The rest of the output folder is not looked at, since a
  // killed run cannot tidy up.
  EXPECT_TRUE(got == tree_of(t / "new-set" / "disk1") || got == tree_of(t / "old-set" / "disk1"));
  // Where names cannot be swapped, the old disk is moved aside and replaced as before.
  fs::remove_all(t / "out");
  fs::copy(t / "old-set", t / "out", fs::copy_options::recursive);
  // No signal this time: the build runs to its end, but without the exchange of names that the
  // first run used.
  auto aside =
      run_command("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 LD_PRELOAD=" +
                  quoted(QTEST_RAISE_AT_PART) + " QTEST_NO_EXCHANGE=1 " +
                  qdiskset("build --force " + quoted(t / "new") + " " + quoted(t / "out")));
  EXPECT_EQ(aside.status, 0) << aside.output;
  // Compares the complete output folder, not just disk 1, so the old disk that was moved aside
  // must be gone as well.
  EXPECT_TRUE(tree_of(t / "out") == tree_of(t / "new-set"));
}

}  // namespace
