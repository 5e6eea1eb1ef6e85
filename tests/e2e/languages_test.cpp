// SPDX-License-Identifier: GPL-2.0-or-later
// The host's lines in the reader's language: Traditional Chinese from the catalogue the
// build makes, chosen by LANG, LC_ALL or LANGUAGE; English under C and as the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// A message's translation as po/zh_TW.po gives it (its entries are one line each).
std::string catalogue_says(const std::string& msgid) {
  std::ifstream po(std::string(QUORVEX_SOURCE_DIR) + "/po/zh_TW.po");
  const std::string want = "msgid \"" + msgid + "\"";
  for (std::string line; std::getline(po, line);)
    if (line == want && std::getline(po, line) && line.rfind("msgstr \"", 0) == 0)
      return line.substr(8, line.size() - 9);
  ADD_FAILURE() << "not in the catalogue: " << msgid;
  return {};
}

// The message's %s places filled in order, as the tools fill them.
std::string filled(std::string form, const std::vector<std::string>& args) {
  std::size_t at = 0;
  for (const auto& a : args) {
    at = form.find("%s", at);
    if (at == std::string::npos) break;
    form.replace(at, 2, a);
    at += a.size();
  }
  return form;
}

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

// A fault qdiskset verify finds is said in the reader's language, whole, with the disk's and
// the set's names as given.
TEST(Languages, AVerifyFaultLineIsTranslatedWhole) {
  qtest::TempDir dir;
  const auto set = dir.path() / "set";
  for (const char* disk : {"disk1", "disk2", "disk3"})
    std::filesystem::create_directories(set / disk);
  qtest::write_file(set / "disk1" / "DISK0.INF", qtest::catalogue(0, 0, {}));
  qtest::write_file(set / "disk2" / "README.TXT", std::string("no catalogue here"));
  qtest::write_file(set / "disk3" / "DISK2.INF", qtest::catalogue(0, 0, {}));
  const std::string verify = std::string(QDISKSET_EXE) + " verify " + set.string();
  const std::string disk2 = (set / "disk2").string();

  auto chinese = qtest::run_command("LANG=zh_TW.UTF-8 " + verify);
  EXPECT_EQ(chinese.status, 1) << chinese.output;
  const std::string fault = filled(catalogue_says("disk %s (%s)"), {"2", disk2}) + ": " +
                            filled(catalogue_says("no catalogue %s (the installer would ask for "
                                                  "this disk again and again)"),
                                   {"DISK1.INF"});
  const std::string line = filled(catalogue_says("%s: fault: %s"), {set.string(), fault});
  EXPECT_NE(chinese.output.find(line + "\n"), std::string::npos) << line << "\n" << chinese.output;
  EXPECT_NE(chinese.output.find(filled(catalogue_says("%s: damaged, 1 fault"), {set.string()})),
            std::string::npos)
      << chinese.output;

  auto english = qtest::run_command("LANG=C " + verify);
  EXPECT_EQ(english.status, 1);
  EXPECT_NE(english.output.find(set.string() + ": fault: disk 2 (" + disk2 +
                                "): no catalogue DISK1.INF (the installer would ask for this "
                                "disk again and again)\n"),
            std::string::npos)
      << english.output;
  EXPECT_NE(english.output.find(set.string() + ": damaged, 1 fault\n"), std::string::npos);
}

}  // namespace
