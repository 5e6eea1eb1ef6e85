// SPDX-License-Identifier: GPL-2.0-or-later
// The host's lines in the reader's language: Traditional Chinese from the catalogue the
// build makes, chosen by LANG, LC_ALL or LANGUAGE; English under C and as the source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The missing floppy's line as the program says it to each reader.
constexpr const char* kEmptyDriveEnglish =
    "quorvex-setup: drive A: is empty: give the install disks";
constexpr const char* kEmptyDriveChinese =
    "quorvex-setup: A: \xE7\xA3\x81\xE7\xA2\x9F\xE6\xA9\x9F\xE4\xB8\xAD\xE6\xB2\x92\xE6\x9C\x89"
    "\xE7\xA3\x81\xE7\xA2\x9F\xE7\x89\x87";  // A: 磁碟機中沒有磁碟片
constexpr const char* kUsageChinese = "\xE7\x94\xA8\xE6\xB3\x95: quorvex-setup";  // 用法

struct Reader {
  std::vector<std::string> env;
  bool chinese;
};

// zh_TW.UTF-8 need not be a generated locale here: the language still comes through.
const Reader kReaders[] = {
    {{"LANG=zh_TW.UTF-8"}, true},
    {{"LANG=C.UTF-8", "LANGUAGE=zh_TW"}, true},
    {{"LANG=C", "LC_ALL=zh_TW.UTF-8"}, true},
    {{"LANG=C"}, false},
    {{"LANG=C", "LANGUAGE=zh_TW"}, false},  // gettext: C is English whatever LANGUAGE says
    {{"LANG=de_DE.UTF-8"}, false},          // a language without a catalogue: the source
};

std::string joined(const std::vector<std::string>& env) {
  std::string s;
  for (const auto& e : env) s += e + " ";
  return s;
}

TEST(Languages, TheMissingFloppyAndTheHelpAreInTheReadersLanguage) {
  qtest::TempDir dir;
  for (const Reader& r : kReaders) {
    auto run = qtest::run_quorvex({"--headless", "--hd", "C=" + dir.str()}, dir.str(), true, r.env);
    EXPECT_EQ(run.status, 4) << run.err;
    std::string want = r.chinese ? kEmptyDriveChinese : kEmptyDriveEnglish;
    EXPECT_NE(run.err.find(want), std::string::npos) << joined(r.env) << "\n" << run.err;

    auto help = qtest::run_quorvex({"--help"}, dir.str(), true, r.env);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.find(kUsageChinese) != std::string::npos, r.chinese)
        << joined(r.env) << "\n"
        << help.out.substr(0, 200);
    EXPECT_EQ(help.out.find("Usage: quorvex-setup") != std::string::npos, !r.chinese);
  }
}

// Every option's line of --help is translated, and a file name given by the user stays as
// given inside a translated message.
TEST(Languages, EveryOptionOfTheHelpIsTranslatedAndArgumentsStayAsGiven) {
  qtest::TempDir dir;
  auto help = qtest::run_quorvex({"--help"}, dir.str(), true, {"LANGUAGE=zh_TW", "LANG=C.UTF-8"});
  std::vector<std::string> options;  // each option's lines: its name, then its description
  for (const auto& line : qtest::lines_of(help.out)) {
    if (line.rfind("  -", 0) == 0)
      options.push_back(line);
    else if (!options.empty() && line.rfind("   ", 0) == 0)
      options.back() += line;
    else if (!options.empty() && line.empty())
      break;
  }
  for (const auto& option : options) {
    bool chinese = false;
    for (unsigned char c : option) chinese |= c >= 0xE4 && c <= 0xE9;
    EXPECT_TRUE(chinese) << option;
  }
  EXPECT_GT(options.size(), 20u);
  auto run = qtest::run_quorvex({"--headless", "--start", "no-such-Folder"}, dir.str(), true,
                                {"LANGUAGE=zh_TW", "LANG=C.UTF-8"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("quorvex-setup: --start no-such-Folder\xEF\xBC\x9A", 0), 0u) << run.err;
}

// The tools speak the same language: qdiskset's help and a mistake on its command line.
TEST(Languages, TheToolsToo) {
  auto help =
      qtest::run_command("LANGUAGE=zh_TW LANG=C.UTF-8 " + std::string(QDISKSET_EXE) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("\xE7\x94\xA8\xE6\xB3\x95: qdiskset"), std::string::npos)
      << help.output.substr(0, 200);
  auto english = qtest::run_command("LANG=C " + std::string(QDISKSET_EXE) + " --help");
  EXPECT_NE(english.output.find("Usage: qdiskset"), std::string::npos);
  auto bad =
      qtest::run_command("LANG=zh_TW.UTF-8 " + std::string(QDISKSET_EXE) + " extract a b 2>&1");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("\xEF\xBC\x88\xE8\xA6\x8B --help\xEF\xBC\x89"), std::string::npos)
      << bad.output;  // （見 --help）
}

}  // namespace
