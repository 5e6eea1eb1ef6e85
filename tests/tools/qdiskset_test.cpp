// qdiskset as users run it: sets that fsck.fat accepts, split files, faults found, exit codes.
#include <gtest/gtest.h>

#include <string>

#include "support/disk_sets.h"

namespace fs = std::filesystem;
using qtest::quoted;
using qtest::run_command;

namespace {

std::string qdiskset(const std::string& args) {
  return std::string(QDISKSET_EXE) + " " + args;
}

// A game of small files and one of 3,000,000 bytes, which runs over all three disks.
void make_game(const fs::path& dir, bool big = true) {
  fs::create_directories(dir);
  for (int i = 0; i < 8; ++i)
    qtest::write_file(dir / ("F" + std::to_string(i) + ".DAT"),
                      qtest::pattern_bytes(20000 + 777 * i, i));
  if (big) qtest::write_file(dir / "HUGE.BIN", qtest::pattern_bytes(3000000, 99));
  qtest::write_file(dir / "README", std::string("no extension\n"));
  qtest::write_file(dir / "QEL1.EXE", std::string("MZ game\n"));
}

void expect_same_tree(const fs::path& game, const fs::path& installed, bool lower = false) {
  auto want = qtest::folder_files(game);
  auto got = qtest::folder_files(installed);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    std::string name = want[i].first;
    if (lower)
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = std::find_if(got.begin(), got.end(), [&](auto& f) { return f.first == name; });
    ASSERT_NE(it, got.end()) << name;
    EXPECT_TRUE(it->second == want[i].second) << name << " differs";
  }
}

TEST(Qdiskset, ImagesPassFsckAndExtractByteForByteWithAFileOverAllThreeDisks) {
  qtest::ScratchDir t("qdiskset");
  make_game(t / "game");
  auto built =
      run_command(qdiskset("build --images " + quoted(t / "game") + " " + quoted(t / "set")));
  ASSERT_EQ(built.status, 0) << built.output;
  for (int k = 1; k <= 3; ++k) {
    fs::path img = t / "set" / ("disk" + std::to_string(k) + ".img");
    EXPECT_EQ(fs::file_size(img), 1474560u);
    auto fsck = run_command("fsck.fat -n " + quoted(img));
    EXPECT_EQ(fsck.status, 0) << fsck.output;
  }
  auto list = run_command(qdiskset("list " + quoted(t / "set")));
  ASSERT_EQ(list.status, 0) << list.output;
  // Disk 2 holds only the middle piece of HUGE.BIN, and passes its number on to disk 3.
  EXPECT_NE(list.output.find("DISK1.INF: 14 bytes, FileCount 1, SplitMark 255"), std::string::npos)
      << list.output;
  EXPECT_NE(list.output.find("README.010    README.\n"), std::string::npos) << list.output;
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
  qtest::write_file(t / "layout", std::string("QEL1.EXE\nF0.DAT\n--\nF1.DAT\nF2.DAT\n--\n"
                                              "F3.DAT\nF4.DAT\nF5.DAT\nF6.DAT\nF7.DAT\nREADME\n"));
  auto built = run_command(qdiskset("build --layout " + quoted(t / "layout") + " " +
                                    quoted(t / "game") + " " + quoted(t / "set")));
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_NE(built.output.find("disk 1: 2 volume files"), std::string::npos) << built.output;
  EXPECT_NE(built.output.find("disk 2: 2 volume files"), std::string::npos) << built.output;
  EXPECT_TRUE(fs::exists(t / "set" / "disk1" / "QEL1.000"));
  EXPECT_TRUE(fs::exists(t / "set" / "disk3" / "README.009"));
  auto extract =
      run_command(qdiskset("extract -L -o " + quoted(t / "out") + " " + quoted(t / "set")));
  ASSERT_EQ(extract.status, 0) << extract.output;
  expect_same_tree(t / "game", t / "out", true);
  // A second extraction into the same folder would append: it stops unless told to overwrite.
  auto again =
      run_command(qdiskset("extract -L -o " + quoted(t / "out") + " " + quoted(t / "set")));
  EXPECT_EQ(again.status, 2) << again.output;
  EXPECT_NE(again.output.find("exists"), std::string::npos);
  auto over = run_command(
      qdiskset("extract -L --overwrite -o " + quoted(t / "out") + " " + quoted(t / "set")));
  EXPECT_EQ(over.status, 0) << over.output;
  expect_same_tree(t / "game", t / "out", true);
}

TEST(Qdiskset, AFloppysRootDirectoryLimitsItsFiles) {
  // 224 root entries: the label, the catalogue and 222 volume files.
  qtest::ScratchDir t("qdiskset");
  fs::create_directories(t / "game");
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
  EXPECT_EQ(qtest::folder_files(t / "out").size(), 230u);
}

TEST(Qdiskset, RefusesGamesItCannotStore) {
  qtest::ScratchDir t("qdiskset");
  fs::create_directories(t / "long");
  qtest::write_file(t / "long" / "LONGFILENAME.DAT", std::string("x"));
  fs::create_directories(t / "big");
  qtest::write_file(t / "big" / "A.BIN", qtest::pattern_bytes(4500000, 1));
  for (const char* game : {"long", "big", "missing"}) {
    auto r = run_command(qdiskset("build " + quoted(t / game) + " " + quoted(t / "out")));
    EXPECT_EQ(r.status, 2) << game << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
  EXPECT_FALSE(fs::exists(t / "out" / "disk1"));
}

// A hand-made folder set: each fault verify must name, and extract must stop on.
TEST(Qdiskset, VerifyAndExtractNameEachFault) {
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
    qtest::write_file(t / "disk1" / "DISK0.INF", qtest::catalogue(1, 0, {{"EXE", 500}}));
    qtest::write_file(t / "disk1" / "Q.000", qtest::pattern_bytes(500, 1));
    qtest::write_file(t / "disk2" / "DISK1.INF", qtest::catalogue(0, 0, {}));
    auto cat = qtest::catalogue(1, c.split_on_disk3, {{"...", 1000}});
    if (c.cat2_bytes) cat.resize(c.cat2_bytes);
    qtest::write_file(t / "disk3" / "DISK2.INF", cat);
    if (!c.drop_volume)
      qtest::write_file(t / "disk3" / "F.001", qtest::pattern_bytes(1000 + c.file_size_delta, 2));
    auto v = run_command(qdiskset("verify " + quoted(t.path())));
    auto x = run_command(qdiskset("extract -q -o " + quoted(t / "out") + " " + quoted(t.path())));
    if (!c.fault) {
      EXPECT_EQ(v.status, 0) << v.output;
      EXPECT_EQ(x.status, 0) << x.output;
      EXPECT_EQ(qtest::read_file(t / "out" / "F"), qtest::pattern_bytes(1000, 2));
      continue;
    }
    EXPECT_EQ(v.status, 2) << c.name;
    EXPECT_NE(v.output.find(c.fault), std::string::npos) << c.name << ": " << v.output;
    if (c.split_on_disk3) continue;  // extract copies what is there, like the installer
    EXPECT_EQ(x.status, 2) << c.name << ": " << x.output;
    EXPECT_FALSE(fs::exists(t / "out" / "F")) << c.name;
  }
}

TEST(Qdiskset, UsageErrorsExitWithOneAndHelpTellsTheCommands) {
  EXPECT_EQ(run_command(qdiskset("")).status, 1);
  EXPECT_EQ(run_command(qdiskset("frobnicate")).status, 1);
  EXPECT_EQ(run_command(qdiskset("extract somewhere")).status, 1);
  EXPECT_EQ(run_command(qdiskset("build --bogus a b")).status, 1);
  auto help = run_command(qdiskset("--help"));
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"build", "list", "verify", "extract", "--lowercase", "--images"})
    EXPECT_NE(help.output.find(word), std::string::npos) << word;
}

}  // namespace
