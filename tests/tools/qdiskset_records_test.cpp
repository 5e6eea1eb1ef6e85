// SPDX-License-Identifier: GPL-2.0-or-later
// qdiskset for archives: verify --against a manifest or a DAT file finds each changed, added
// and removed file and names it; dat writes a DAT file that another reader agrees with;
// extract keeps the dates of the volume files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/fat_images.h"
#include "support/run_program.h"

namespace fs = std::filesystem;
using qtest::quoted;
using qtest::run_command;

namespace {

// The arguments reach a shell as they stand, so callers must pass paths through quoted() and may
// add pipes or redirections.
std::string qdiskset(const std::string& args) {
  return std::string(QDISKSET_EXE) + " " + args;
}

// The sizes matter: B.DAT with 9000 bytes cannot fit on a folder disk of 8192 and has to be split,
// while A.DAT and C.DAT stay whole.
void make_game(const fs::path& dir) {
  fs::create_directories(dir);
  qtest::write_file(dir / "A.DAT", qtest::pattern_bytes(3000, 1));
  qtest::write_file(dir / "B.DAT", qtest::pattern_bytes(9000, 2));
  qtest::write_file(dir / "C.DAT", qtest::pattern_bytes(2000, 3));
}

// A.000 and B.001 on disk 1, C.002 on disk 3; on folders of 8 KiB, B.001 goes on on disk 2.
// More files go on disk 3.
void build(const fs::path& game, const fs::path& set, bool images, const std::string& more = "") {
  // The layout file goes beside the game folder and is replaced by each build. Images take a
  // second "--", which leaves disk 2 without game files; on folders the rest of B.DAT fills that
  // place. C.DAT so lands on disk 3 either way.
  qtest::write_file(
      game.parent_path() / "layout",
      std::string(images ? "A.DAT\nB.DAT\n--\n--\nC.DAT\n" : "A.DAT\nB.DAT\n--\nC.DAT\n") + more);
  std::string capacity = images ? "--images " : "--capacity 8192 ";
  auto r = run_command(qdiskset("build " + capacity + "--layout " +
                                quoted(game.parent_path() / "layout") + " " + quoted(game) + " " +
                                quoted(set)));
  // A failed ASSERT leaves this helper only; the calling test runs on.
  ASSERT_EQ(r.status, 0) << r.output;
}

// Standard output into a file; the result holds standard error.
qtest::CommandResult into(const fs::path& file, const std::string& args) {
  // The parentheses keep the redirection inside, so run_command still catches what goes to
  // standard error.
  return run_command("(" + qdiskset(args) + " > " + quoted(file) + ")");
}

// Standard output alone, without the notes.
qtest::CommandResult out_of(const std::string& args) {
  qtest::CommandResult r = run_command("(" + qdiskset(args) + " 2>/dev/null)");
  std::string kept;
  // Lines are put together again with a newline after each, so callers can search for a whole line
  // by ending it with "\n".
  for (const std::string& line : qtest::lines_of(r.output))
    if (line.find(": note: ") == std::string::npos) kept += line + "\n";
  return {r.status, kept};
}

// Changes one bit and keeps the length, so sizes still agree and only the digests can tell. The
// range check stops a wrong offset from writing outside the buffer.
void flip(const fs::path& file, std::size_t at) {
  auto bytes = qtest::read_file(file);
  ASSERT_LT(at, bytes.size());
  bytes[at] ^= 0x40;
  qtest::write_file(file, bytes);
}

// rfind with position 0 can match only at the start of the line, which makes it a prefix test.
bool has_line_starting(const std::string& text, const std::string& start) {
  for (const std::string& line : qtest::lines_of(text))
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// The search moves on by one character after a hit, so overlapping hits would count too.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The 1.44 MB layout qdiskset writes: data from sector 33, cluster 2 first.
std::size_t cluster_offset(const std::vector<std::uint8_t>& img, int root_entry) {
  // The root directory starts at sector 19 with 32 bytes an entry, and bytes 26 and 27 of an entry
  // hold the first cluster, low byte first. Entry 2 starts at 19 * 512 + 64 = 9792.
  std::size_t entry = 19 * 512 + 32 * static_cast<std::size_t>(root_entry);
  std::size_t cluster = img[entry + 26] | (img[entry + 27] << 8);
  // A cluster is one sector here and numbering starts at 2, so cluster 2 gives 33 * 512 = 16896.
  return (33 + cluster - 2) * 512;
}

// Both records are taken from the intact set, then one bit is flipped and each record must name
// just what that bit changes. The set itself still verifies as sound, so the comparison alone
// brings the change to light.
TEST(QdisksetRecords, AFlippedByteIsNamedWithWhatDiffersAgainstAManifestAndADat) {
  // One flipped byte and the lines it must cause. The two lists differ where a manifest describes
  // files inside an image and a DAT does not.
  struct Case {
    const char* name;
    bool images;
    std::string file;  // in the set
    bool in_a;         // at a byte of A.000's data (images), else 100 bytes in (or near the end)
    std::vector<std::string> manifest_says, dat_says;  // each starts a line after "SET: "
    const char* unchanged;                             // in neither output
  };
  // A changed volume file shows twice, as itself and as the installed file made from it. In an
  // image the manifest adds the file inside, giving three lines against the DAT's two. A byte in
  // free space belongs to no file, so only the image differs.
  const Case cases[] = {
      {"a volume file",
       false,
       "disk1/A.000",
       false,
       {"differs: disk1/A.000: crc32 ", "differs: installed A.DAT: crc32 "},
       {"differs: disk1/A.000: crc32 ", "differs: installed A.DAT: crc32 "},
       "B.DAT"},
      {"the second piece of a split file",
       false,
       "disk2/B.001",
       false,
       {"differs: disk2/B.001: crc32 ", "differs: installed B.DAT: crc32 "},
       {"differs: disk2/B.001: crc32 ", "differs: installed B.DAT: crc32 "},
       "A.DAT"},
      {"an image's data area, in a file",
       true,
       "disk1.img",
       true,
       {"differs: disk1.img: crc32 ", "differs: disk1.img/A.000: crc32 ",
        "differs: installed A.DAT: crc32 "},
       {"differs: disk1.img: crc32 ", "differs: installed A.DAT: crc32 "},
       "B.DAT"},
      {"an image's free space",
       true,
       "disk3.img",
       false,
       {"differs: disk3.img: crc32 "},
       {"differs: disk3.img: crc32 "},
       "installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scratch folder for each case keeps an earlier flip out of the next set.
    qtest::ScratchDir t("records");
    make_game(t / "game");
    fs::path set = t / "archive" / "qel";
    build(t / "game", set, c.images);
    // Both records must be written before the flip, or they would describe the changed set.
    auto m = into(t / "m.json", "verify --json " + quoted(set));
    ASSERT_EQ(m.status, 0) << m.output;
    auto d = into(t / "qel.dat", "dat " + quoted(set));
    ASSERT_EQ(d.status, 0) << d.output;

    auto bytes = qtest::read_file(set / c.file);
    // Entry 2 of the root directory is A.000, and + 7 lands inside its data. The last byte of
    // disk3.img is free space, as C.DAT's 2000 bytes end long before it. In a folder's volume file
    // byte 100 will do.
    flip(set / c.file, c.in_a ? cluster_offset(bytes, 2) + 7 : c.images ? bytes.size() - 1 : 100);
    // Nothing in the set's structure shows it.
    EXPECT_EQ(out_of("verify " + quoted(set)).status, 0);

    for (const char* record : {"m.json", "qel.dat"}) {
      SCOPED_TRACE(record);
      auto v = out_of("verify --against " + quoted(t / record) + " " + quoted(set));
      EXPECT_EQ(v.status, 1) << v.output;
      // The std::string makes this a comparison of text; two const char pointers would be compared
      // by address.
      const auto& says = std::string(record) == "m.json" ? c.manifest_says : c.dat_says;
      for (const std::string& s : says) {
        EXPECT_TRUE(has_line_starting(v.output, set.string() + ": " + s)) << s << "\n" << v.output;
        // Once exactly: a difference must not be repeated for the same file.
        EXPECT_EQ(count_of(v.output, s), 1u) << s;
      }
      // All three digests are named, each with the recorded one.
      EXPECT_EQ(count_of(v.output, "; md5 "), says.size()) << v.output;
      EXPECT_EQ(count_of(v.output, "; sha1 "), says.size()) << v.output;
      // Each difference gives crc32, md5 and sha1, each followed by the recorded value, so two
      // differences make six.
      EXPECT_EQ(count_of(v.output, ", recorded "), 3 * says.size()) << v.output;
      EXPECT_EQ(v.output.find(c.unchanged), std::string::npos) << v.output;
      std::string n = std::to_string(says.size());
      // "sound" speaks of the set's structure and the count of the record, so both stand in one
      // line. The singular is used for 1.
      EXPECT_NE(v.output.find(set.string() + ": sound; " + n +
                              (says.size() == 1 ? " difference" : " differences") + " from " +
                              (t / record).string() + "\n"),
                std::string::npos)
          << v.output;
    }
  }
}

// Three differences are expected, with the set damaged as well, because a volume file its
// catalogue needs is gone.
TEST(QdisksetRecords, AFileAddedAndOneRemovedAreNamedAndCaseAloneChangesNothing) {
  qtest::ScratchDir t("records");
  make_game(t / "game");
  fs::path set = t / "qel";
  build(t / "game", set, false);
  ASSERT_EQ(into(t / "m.json", "verify --json " + quoted(set)).status, 0);
  ASSERT_EQ(into(t / "qel.dat", "dat " + quoted(set)).status, 0);
  // C.002 is the whole of C.DAT, so removing it also loses the installed file. That gives two
  // "missing" lines for one deletion.
  fs::remove(set / "disk3" / "C.002");
  qtest::write_file(set / "disk2" / "NOTE.TXT", std::string("note\n"));
  // The emulated PC shows a.000 as A.000: the same file.
  fs::rename(set / "disk1" / "A.000", set / "disk1" / "a.000");
  for (const char* record : {"m.json", "qel.dat"}) {
    SCOPED_TRACE(record);
    auto v = out_of("verify --against " + quoted(t / record) + " " + quoted(set));
    EXPECT_EQ(v.status, 1) << v.output;
    const std::string s = set.string() + ": ";
    // The newline added to each text makes the match run to the end of the line, so nothing may
    // follow the size or the record's name.
    for (const std::string& line :
         {s + "missing: disk3/C.002 (2000 bytes)", s + "extra: disk2/NOTE.TXT (5 bytes)",
          s + "missing: installed C.DAT (2000 bytes)",
          s + "damaged, 1 fault; 3 differences from " + (t / record).string()})
      EXPECT_NE(v.output.find(line + "\n"), std::string::npos) << line << "\n" << v.output;
    // The renamed file must not show as missing. An "extra" line would say a.000 and slip past
    // this search, but the count of 3 differences above would catch it.
    EXPECT_EQ(v.output.find("A.000"), std::string::npos) << v.output;
    EXPECT_EQ(v.output.find("A.DAT"), std::string::npos) << v.output;
  }
}

// The DAT read by Python's XML parser, each rom's size and digests taken again from the file
// it names: the set's own files, or for the second game the files extract wrote.
std::string python_check(const qtest::ScratchDir& t, const fs::path& dat,
                         const std::vector<std::pair<fs::path, fs::path>>& sets) {
  // The script takes the DAT and then three arguments for each set: its name, its folder and the
  // extracted folder, which the slices with step 3 pull apart. The suffix " (installed)" on a
  // game's name selects the extracted folder. A rom that differs prints an additional line, so
  // output with just the header and game lines means full agreement.
  qtest::write_file(
      t / "check.py",
      std::string(
          "import hashlib, os, sys, zlib\n"
          "import xml.etree.ElementTree as ET\n"
          "root = ET.parse(sys.argv[1]).getroot()\n"
          "folders = dict(zip(sys.argv[2::3], zip(sys.argv[3::3], sys.argv[4::3])))\n"
          "h = root.find('header')\n"
          "print('header', *[h.find(k).text for k in ('name', 'version', 'date', 'author')])\n"
          "for game in root.findall('game'):\n"
          "    name = game.get('name')\n"
          "    installed = name.endswith(' (installed)')\n"
          "    base = name[:-len(' (installed)')] if installed else name\n"
          "    where = folders[base][1 if installed else 0]\n"
          "    roms = game.findall('rom')\n"
          "    for rom in roms:\n"
          "        b = open(os.path.join(where, rom.get('name')), 'rb').read()\n"
          "        want = (str(len(b)), '%08x' % zlib.crc32(b), hashlib.md5(b).hexdigest(),\n"
          "                hashlib.sha1(b).hexdigest())\n"
          "        got = tuple(rom.get(k) for k in ('size', 'crc', 'md5', 'sha1'))\n"
          "        if got != want: print('differs', name, rom.get('name'), got, want)\n"
          "    print('game', repr(name), len(roms), 'roms')\n"));
  std::string cmd = "python3 " + quoted(t / "check.py") + " " + quoted(dat);
  // The folder's own name is the key the script looks games up by, so the sets passed in need
  // different names.
  for (const auto& [set, extracted] : sets)
    cmd += " " + quoted(set.filename()) + " " + quoted(set) + " " + quoted(extracted);
  auto r = run_command(cmd);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// Two sets of the same five files, one of folders and one of images, are described in one DAT. An
// independent parser reads it and takes the digests again, and then qdiskset must accept its own
// record.
TEST(QdisksetRecords, ADatRoundTripsWithEscapedNamesAndDigestsEqualToPythons) {
  qtest::ScratchDir t("records");
  make_game(t / "game");
  // A name of each kind XML escapes; 遊戲 is B9 43 C0 B8 in Big5 on the disks.
  qtest::write_file(t / "game" / "R&D.TXT", std::string("r&d\n"));
  qtest::write_file(t / "game" / "\u904A\u6232.DAT", std::string("big5\n"));
  // The folder's name holds the five characters XML escapes in an attribute: & < > ' and ". It
  // becomes the game's name, so it must survive both the shell and the DAT.
  const fs::path folders = t / "Q&A <1> 'x' \"y\"", images = t / "images";
  build(t / "game", folders, false, "R&D.TXT\n\u904A\u6232.DAT\n");
  build(t / "game", images, true, "R&D.TXT\n\u904A\u6232.DAT\n");
  std::vector<std::pair<fs::path, fs::path>> sets;
  for (const fs::path& set : {folders, images}) {
    fs::path out = t / ("out-" + set.filename().string());
    // The "(installed)" games describe files that are not on the disks as such, so they are
    // extracted here for the script to read.
    ASSERT_EQ(run_command(qdiskset("extract -q -o " + quoted(out) + " " + quoted(set))).status, 0);
    sets.emplace_back(set, out);
  }
  // SOURCE_DATE_EPOCH fixes the date in the header: 1700000000 is 2023-11-14 22:13:20 UTC, seen
  // below as version 20231114-221320. Without it the expected text would change with the clock.
  auto d = run_command("(SOURCE_DATE_EPOCH=1700000000 " +
                       qdiskset("dat --name 'Q&A archive' " + quoted(folders) + " " +
                                quoted(images) + " > " + quoted(t / "a.dat")) +
                       ")");
  ASSERT_EQ(d.status, 0) << d.output;
  std::vector<std::uint8_t> raw = qtest::read_file(t / "a.dat");
  std::string text(raw.begin(), raw.end());
  // Sizes are those of the contents: "r&d\n" is 4 bytes and "big5\n" is 5. The numbers .003 and
  // .004 follow on from A.000, B.001 and C.002.
  for (const char* escaped :
       {"<game name=\"Q&amp;A &lt;1&gt; &apos;x&apos; &quot;y&quot;\">",
        "<rom name=\"disk3/R&amp;D.003\" size=\"4\"", "<rom name=\"disk3/\u904A\u6232.004\"",
        "<rom name=\"\u904A\u6232.DAT\" size=\"5\"", "<name>Q&amp;A archive</name>"})
    EXPECT_NE(text.find(escaped), std::string::npos) << escaped << "\n" << text;

  std::string checked = python_check(t, t / "a.dat", sets);
  // Python's repr puts a name with both kinds of quote in single quotes and escapes the inner
  // ones, hence the backslashes. The author is the --version text, whose newline ends the header
  // line. For images the DAT lists the three image files, not what is inside them.
  EXPECT_EQ(checked,
            "header Q&A archive 20231114-221320 2023-11-14 " +
                run_command(qdiskset("--version")).output +
                "game 'Q&A <1> \\'x\\' \"y\"' 9 roms\n"  // 3 catalogues, 6 volume files
                "game 'Q&A <1> \\'x\\' \"y\" (installed)' 5 roms\n"
                "game 'images' 3 roms\n"
                "game 'images (installed)' 5 roms\n")
      << checked;

  auto v = out_of("verify --against " + quoted(t / "a.dat") + " " + quoted(folders) + " " +
                  quoted(images));
  EXPECT_EQ(v.status, 0) << v.output;
  // One line for each set: both are found in the same DAT by name.
  EXPECT_EQ(count_of(v.output, "; matches " + (t / "a.dat").string() + "\n"), 2u) << v.output;
}

TEST(QdisksetRecords, EveryArgumentGetsALineOnStandardOutputAndUnknownSetsAreNamed) {
  qtest::ScratchDir t("records");
  make_game(t / "game");
  fs::path a = t / "archive" / "a", b = t / "archive" / "b", none = t / "archive" / "none";
  fs::path c = t / "archive" / "c";
  build(t / "game", a, true);
  // b and c hold other games: b is in no record, by name or by its files.
  for (const auto& [set, seed] : {std::pair{b, 7}, std::pair{c, 8}}) {
    fs::path other = t / ("game-" + set.filename().string());
    make_game(other);
    qtest::write_file(other / "C.DAT", qtest::pattern_bytes(2000, seed));
    build(other, set, true);
  }
  fs::create_directories(none);
  // A manifest written before manifests named their sets is matched by the folder of its disks.
  auto m = run_command(qdiskset("verify --json " + quoted(a) + " " + quoted(c) +
                                " | sed 's/,\"name\":\"[ac]\"//' > " + quoted(t / "m.json")));
  ASSERT_EQ(m.status, 0) << m.output;
  ASSERT_GT(qtest::read_file(t / "m.json").size(), 0u);

  auto v = out_of("verify --against " + quoted(t / "m.json") + " " + quoted(a) + " " + quoted(b) +
                  " " + quoted(none));
  EXPECT_EQ(v.status, 2) << v.output;  // a folder that is not a set
  const std::string rec = (t / "m.json").string();
  EXPECT_EQ(v.output, a.string() + ": sound; matches " + rec + "\n" + b.string() +
                          ": sound; not in " + rec + " (no set named b, nor one of its files)\n" +
                          none.string() +
                          ": not a set: no disk 1 in it (a disk1 folder, or named like \"Disk "
                          "1\")\n");
  auto unknown = out_of("verify --against " + quoted(t / "m.json") + " " + quoted(b));
  EXPECT_EQ(unknown.status, 1) << unknown.output;
  // The three disks of a set given one by one are known by the folder that holds them.
  auto disks = out_of("verify --against " + quoted(t / "m.json") + " " + quoted(a / "disk1.img") +
                      " " + quoted(a / "disk2.img") + " " + quoted(a / "disk3.img"));
  EXPECT_EQ(disks.status, 0) << disks.output;
  // Without --against, list and verify give a folder that is no set its line too.
  for (const char* command : {"verify", "list"}) {
    auto r = out_of(std::string(command) + " " + quoted(none));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(qtest::lines_of(r.output).size(), 1u) << command << ": " << r.output;
    EXPECT_TRUE(has_line_starting(r.output, none.string() + ": not a set: ")) << r.output;
  }
  // --json carries the comparison.
  qtest::write_file(t / "against.py",
                    std::string("import json, sys\n"
                                "for line in sys.stdin:\n"
                                "    s = json.loads(line)\n"
                                "    a = s.get('against', {})\n"
                                "    print(s['name'], a.get('recorded'), a.get('matches'))\n"));
  auto j = run_command(qdiskset("verify --json --against " + quoted(t / "m.json") + " " +
                                quoted(a) + " " + quoted(b) + " " + quoted(none) +
                                " 2>/dev/null | python3 " + quoted(t / "against.py")));
  EXPECT_EQ(j.output, "a True True\nb False False\nnone None None\n");
  // dat leaves a folder that is no set out, says so, and describes the others.
  auto d = into(t / "a.dat", "dat " + quoted(none) + " " + quoted(a));
  EXPECT_EQ(d.status, 2) << d.output;
  EXPECT_NE(d.output.find("qdiskset: " + none.string() + ": no disk 1"), std::string::npos);
  EXPECT_EQ(out_of("verify --against " + quoted(t / "a.dat") + " " + quoted(a)).status, 0);
}

// A copy restored under another name is its record's set still: found by its files' digests,
// named with --as, and any folder checks against a record of one set.
TEST(QdisksetRecords, ARenamedSetIsCheckedAgainstTheRecordThatDescribesIt) {
  qtest::ScratchDir t("renamed");
  make_game(t / "game");
  build(t / "game", t / "archive" / "first", true);
  make_game(t / "other");
  qtest::write_file(t / "other" / "C.DAT", qtest::pattern_bytes(2000, 9));
  build(t / "other", t / "archive" / "second", true);
  ASSERT_EQ(into(t / "two.json", "verify --json " + quoted(t / "archive" / "first") + " " +
                                     quoted(t / "archive" / "second"))
                .status,
            0);
  ASSERT_EQ(into(t / "one.json", "verify --json " + quoted(t / "archive" / "first")).status, 0);
  fs::copy(t / "archive" / "first", t / "restored");
  const std::string two = (t / "two.json").string(), one = (t / "one.json").string();
  const std::string restored = (t / "restored").string();
  struct Case {
    std::string args;
    int status;
    std::string line;
  } cases[] = {
      {"--against " + qtest::quoted(fs::path(two)), 0,
       restored + ": sound; matches " + two + " as first"},
      {"--against " + qtest::quoted(fs::path(one)), 0,
       restored + ": sound; matches " + one + " as first"},
      {"--against " + qtest::quoted(fs::path(two)) + " --as second", 1,
       restored + ": sound; 3 differences from " + two + " as second"},
      {"--against " + qtest::quoted(fs::path(two)) + " --as third", 1,
       restored + ": sound; not in " + two + " (no set named third)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto v = out_of("verify " + c.args + " " + quoted(t / "restored"));
    EXPECT_EQ(v.status, c.status) << v.output;
    EXPECT_EQ(qtest::lines_of(v.output).back(), c.line) << v.output;
  }
}

TEST(QdisksetRecords, AManifestKeepsNamesThatAreNoTextAndADamagedSetIsDescribedAsItIs) {
  // FA 41 is a Big5 code left to users: it converts to nothing, and is shown as \xFA\x41.
  qtest::ScratchDir t("records");
  fs::path set = t / "set";
  fs::create_directories(set);
  // The catalogue comes as bytes, while make_image takes file contents as strings.
  auto text = [](std::vector<std::uint8_t> b) { return std::string(b.begin(), b.end()); };
  // The sizes in the catalogue, 5 and 2, are those of "hello" and "ok", so the lengths agree and
  // the one fault comes from the name.
  qtest::make_image(set / "disk1.img",
                    {{"DISK0.INF", text(qtest::catalogue(2, 0, {{"DAT", 5}, {"TXT", 2}}))},
                     {"YI.000", "hello"},
                     {"FA.001", "ok"}});
  // A directory entry stores a name as 8 + 3 characters padded with spaces, without the dot. Old
  // and new name are both 11 bytes long, two bytes replacing "FA".
  qtest::rename_stored_entry(set / "disk1.img", "FA      001", "\xFA\x41      001");
  qtest::make_image(set / "disk2.img", {{"DISK1.INF", text(qtest::catalogue(0, 0, {}))}});
  qtest::make_image(set / "disk3.img", {{"DISK2.INF", text(qtest::catalogue(0, 0, {}))}});
  auto m = into(t / "m.json", "verify --json " + quoted(set));
  EXPECT_EQ(m.status, 1) << m.output;  // the installer cannot create \xFA\x41.TXT
  auto d = into(t / "set.dat", "dat " + quoted(set));
  // Status 1 reports the damage, but the record is still written in full and used below.
  EXPECT_EQ(d.status, 1) << d.output;
  EXPECT_NE(d.output.find("damaged (1 fault, qdiskset verify names them); described as it is"),
            std::string::npos)
      << d.output;
  for (const char* record : {"m.json", "set.dat"}) {
    auto v = out_of("verify --against " + quoted(t / record) + " " + quoted(set));
    // Damage and agreement are separate answers: the set is faulty, and it is just as it was
    // recorded.
    EXPECT_NE(v.output.find(": damaged, 1 fault; matches "), std::string::npos) << v.output;
  }
  auto img = qtest::read_file(set / "disk1.img");
  // Entry 3 is the renamed file, so the flip changes its data and the name that is no text must
  // appear in the report.
  flip(set / "disk1.img", cluster_offset(img, 3));
  auto v = out_of("verify --against " + quoted(t / "m.json") + " " + quoted(set));
  // The doubled backslashes mean the output holds the visible characters \xFA\x41, not the two raw
  // bytes.
  EXPECT_TRUE(has_line_starting(v.output, set.string() + ": differs: disk1.img/\\xFA\\x41.001: "))
      << v.output;
}

// Each record is wrong in one way, and the message must give the file, the line and the reason.
// The set is intact, so the refusal can come only from the record.
TEST(QdisksetRecords, ARecordThatIsNotWhatItClaimsIsRefusedWithItsLine) {
  qtest::ScratchDir t("records");
  make_game(t / "game");
  fs::path set = t / "qel";
  build(t / "game", set, true);
  auto m = run_command(qdiskset("verify --json " + quoted(set) + " 2>/dev/null"));
  ASSERT_EQ(m.status, 0);
  const std::string good = m.output;
  const std::string dat_head = "<?xml version=\"1.0\"?>\n<datafile>\n<game name=\"qel\">\n";
  const std::string dat_tail = "\n</game>\n</datafile>\n";
  struct Case {
    const char* name;
    std::string text;
    const char* says;  // after "FILE:"
  } cases[] = {
      {"cut short", good.substr(0, good.size() / 2), "1: "},
      {"a set twice", good + good, "2: a second set named qel (the first is at line 1)"},
      {"no installed files", "\n" + good.substr(0, good.find(",\"installed\"")) + "}",
       "2: no \"installed\""},
      {"a digest of the wrong length",
       good.substr(0, good.find("\"crc32\":\"") + 9) + "0" +
           good.substr(good.find("\"crc32\":\"") + 9),
       "1: \"crc32\" should be 8 hex digits or null"},
      {"tags that do not match", dat_head + "<rom name=\"a\" size=\"1\"/>\n</datafile>\n",
       "5: </datafile> closes <game>"},
      {"an entity no DAT declares", dat_head + "<rom name=\"&eacute;\" size=\"1\"/>" + dat_tail,
       "4: the reference &eacute; to an entity that is not known"},
      {"a crc that is no hex",
       dat_head + "<rom name=\"a\" size=\"1\" crc=\"xyz12345\"/>" + dat_tail,
       "4: the rom's crc \"xyz12345\" is not 8 hex digits"},
      {"a byte that is not UTF-8", dat_head + "<rom name=\"\xE9\" size=\"1\"/>" + dat_tail,
       "4: a byte that is no part of valid UTF-8"},
      {"neither", "qel 1474560\n", " neither a manifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::write_file(t / "record", c.text);
    auto v = run_command(qdiskset("verify --against " + quoted(t / "record") + " " + quoted(set)));
    EXPECT_EQ(v.status, 2) << v.output;
    // One line of output and no more: a bad record stops the command before it says anything about
    // the set.
    EXPECT_EQ(qtest::lines_of(v.output).size(), 1u) << v.output;
    EXPECT_EQ(v.output.rfind("qdiskset: " + (t / "record").string() + ":" + c.says, 0), 0u)
        << v.output;
  }
}

// Sets access and modification time alike, with no fraction of a second, so that whole seconds can
// be compared exactly later.
void set_time(const fs::path& p, std::time_t when) {
  const std::timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

std::time_t time_of(const fs::path& p) {
  // Zeroed first, so a failed stat returns 0 and not a leftover value.
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mtim.tv_sec;
}

TEST(QdisksetDates, ExtractGivesEachFileItsVolumeFilesDateAndEachFolderMadeItsFirstFiles) {
  // Even seconds: a directory entry holds them in steps of two. Images hold local time, read
  // back in the same zone (eight hours east, as where the game was sold).
  const std::time_t a = 981173106, b = 946684798, b2 = 1000000000, c = 1276603200;
  // In a TZ value the sign counts westward, so CST-8 is eight hours ahead of UTC. Build and
  // extract both need this prefix: one turns the time into local time and the other turns it back.
  const std::string zone = "TZ=CST-8 ";
  for (bool images : {true, false}) {
    SCOPED_TRACE(images ? "images" : "folders");
    qtest::ScratchDir t("dates");
    make_game(t / "game");
    set_time(t / "game" / "A.DAT", a);
    // b is two seconds before 2000 in UTC but already 2000-01-01 07:59:58 in the zone, so a mix-up
    // of the two would show in the year as well.
    set_time(t / "game" / "B.DAT", b);
    set_time(t / "game" / "C.DAT", c);
    fs::path set = t / "set";
    // The same layouts as in build(), repeated here because the zone has to stand in front of the
    // command.
    qtest::write_file(t / "layout", std::string(images ? "A.DAT\nB.DAT\n--\n--\nC.DAT\n"
                                                       : "A.DAT\nB.DAT\n--\nC.DAT\n"));
    auto built = run_command(
        zone +
        qdiskset(std::string("build ") + (images ? "--images " : "--capacity 8192 ") + "--layout " +
                 quoted(t / "layout") + " " + quoted(t / "game") + " " + quoted(set)));
    ASSERT_EQ(built.status, 0) << built.output;
    if (!images) {
      // A folder disk's files carry their own dates; a split file takes its first piece's.
      set_time(set / "disk1" / "A.000", a);
      set_time(set / "disk1" / "B.001", b);
      // The second piece gets a later date than the first, so taking the last or the newest
      // piece's date would fail the check on B.DAT.
      set_time(set / "disk2" / "B.001", b2);
      set_time(set / "disk3" / "C.002", c);
    }
    // Read before extracting, so that anything dated by the clock from here on is not earlier than
    // this.
    std::time_t before = std::time(nullptr);
    // Neither "made" nor "here" exists yet, so extract has to create two levels and date both.
    fs::path out = t / "made" / "here";
    auto x = run_command(zone + qdiskset("extract -q -o " + quoted(out) + " " + quoted(set)));
    ASSERT_EQ(x.status, 0) << x.output;
    EXPECT_EQ(time_of(out / "A.DAT"), a);
    EXPECT_EQ(time_of(out / "B.DAT"), b);
    EXPECT_EQ(time_of(out / "C.DAT"), c);
    // A.DAT's date lies between those of B.DAT and C.DAT, so a rule of oldest or newest file would
    // give another value. Writing a file into a folder changes the folder's time, so this date has
    // to be set after the files are in place.
    EXPECT_EQ(time_of(out), a);
    EXPECT_EQ(time_of(t / "made"), a);
    EXPECT_GE(time_of(t.path()), before);  // it was there: not made, not dated

    fs::path plain = t / "plain";
    // The same set again without dates: files and folder must carry the time of extraction. The
    // dates in the set lie years back, so a date that was copied would fall below "before".
    auto now = run_command(
        zone + qdiskset("extract -q --no-dates -o " + quoted(plain) + " " + quoted(set)));
    ASSERT_EQ(now.status, 0) << now.output;
    for (const char* f : {"A.DAT", "B.DAT", "C.DAT"}) EXPECT_GE(time_of(plain / f), before) << f;
    EXPECT_GE(time_of(plain), before);
  }
}

}  // namespace

// -j N reads sets on N threads; what each command prints, on both outputs, and its status are
// those of one set at a time. More sets than the workers keep waiting, each kind more than once.
TEST(QdisksetJobs, ManyAtOnceSayExactlyWhatOneAtATimeSays) {
  qtest::ScratchDir t("jobs");
  make_game(t / "game");
  fs::path a = t / "archive";
  build(t / "game", a / "sound", false);
  build(t / "game", a / "images", true);
  fs::copy(a / "sound", a / "changed", fs::copy_options::recursive);
  fs::copy(a / "sound", a / "damaged", fs::copy_options::recursive);
  std::string recorded;
  for (const char* s : {"sound", "images", "changed", "damaged"}) recorded += " " + quoted(a / s);
  ASSERT_EQ(into(t / "m.json", "verify --json" + recorded).status, 0);
  ASSERT_EQ(into(t / "a.dat", "dat" + recorded).status, 0);
  flip(a / "changed" / "disk1" / "A.000", 100);
  fs::remove(a / "damaged" / "disk3" / "C.002");
  fs::create_directories(a / "empty");
  build(t / "game", a / "unrecorded", false);
  std::string sets;
  for (int round = 0; round < 3; ++round)
    for (const char* s : {"sound", "images", "changed", "damaged", "empty", "unrecorded"})
      sets += " " + quoted(a / s);

  // Each command and its status, which is the same at any -j.
  const std::vector<std::pair<std::string, int>> commands = {
      {"verify", 2},
      {"verify --json", 2},
      {"verify --hashes", 2},
      {"list", 2},
      {"verify --against " + quoted(t / "m.json"), 2},
      {"verify --json --against " + quoted(t / "a.dat"), 2},
      {"dat", 2},
  };
  for (const auto& [command, status] : commands) {
    SCOPED_TRACE(command);
    auto one = run_command("(SOURCE_DATE_EPOCH=0 " + qdiskset(command + sets) + " > " +
                           quoted(t / "one.out") + ")");
    EXPECT_EQ(one.status, status) << one.output;
    for (const char* jobs : {"-j 2", "--jobs 8"}) {
      SCOPED_TRACE(jobs);
      auto many = run_command("(SOURCE_DATE_EPOCH=0 " + qdiskset(command + " " + jobs + sets) +
                              " > " + quoted(t / "many.out") + ")");
      EXPECT_EQ(many.status, one.status);
      EXPECT_EQ(many.output, one.output);  // standard error
      EXPECT_EQ(qtest::read_file(t / "many.out"), qtest::read_file(t / "one.out"));
    }
  }
  // The verdicts themselves, so that two equal but wrong outputs cannot pass.
  auto v = out_of("verify -j 4 --against " + quoted(t / "a.dat") + sets);
  EXPECT_EQ(count_of(v.output, (a / "sound").string() + ": sound; matches "), 3u) << v.output;
  EXPECT_EQ(count_of(v.output, (a / "changed").string() + ": sound; 2 differences from "), 3u)
      << v.output;
  EXPECT_EQ(count_of(v.output, (a / "damaged").string() + ": damaged, 1 fault; 2 differences "), 3u)
      << v.output;
  // A copy under a name the record lacks is found by its files: of the three recorded sets it
  // matches ("sound", and "changed" and "damaged" as they were recorded), the first by name.
  EXPECT_EQ(count_of(v.output, (a / "unrecorded").string() + ": sound; matches " +
                                   (t / "a.dat").string() + " as changed\n"),
            3u)
      << v.output;
  EXPECT_EQ(count_of(v.output, (a / "empty").string() + ": not a set"), 3u) << v.output;
}
