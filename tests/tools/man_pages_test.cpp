// SPDX-License-Identifier: GPL-2.0-or-later
// The man pages and the programs' own --help name the same options: an option added to a
// parser without its man page entry, or a page that keeps a renamed one, fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/disk_sets.h"
#include "support/run_program.h"

namespace {

struct Page {
  std::string file;  // in dist/man
  std::string exe;
  std::vector<std::string> help_args;  // every help that lists some of its options
};

const Page kPages[] = {
    {"quorvex-setup.6", QUORVEX_EXE, {"--help"}},
    {"qdiskset.1", QDISKSET_EXE, {"--help"}},
    {"qglyph.1", QGLYPH_EXE, {"--help"}},
    {"qpcx.1", QPCX_EXE, {"--help", "encode --help", "decode --help"}},
};

// The options of CLI11's option lines ("  -o,--output DIR  ..."), short ones included.
std::set<std::string> help_options(const std::string& help) {
  static const std::regex line(R"(^\s+((?:-[A-Za-z],)?--[a-z][a-z0-9-]*))");
  static const std::regex name(R"(-[A-Za-z](?=,)|--[a-z][a-z0-9-]*)");
  std::set<std::string> out;
  for (const std::string& l : qtest::lines_of(help)) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    const std::string first = m[1].str();
    for (std::sregex_iterator it(first.begin(), first.end(), name), end; it != end; ++it)
      out.insert(it->str());
  }
  return out;
}

// The page's text with roff's escaped hyphens as plain ones.
std::string page_text(const std::string& file) {
  std::ifstream in(std::filesystem::path(QUORVEX_SOURCE_DIR) / "dist" / "man" / file);
  std::string roff((std::istreambuf_iterator<char>(in)), {});
  return std::regex_replace(roff, std::regex(R"(\\-)"), "-");
}

std::set<std::string> long_options_in(const std::string& text) {
  static const std::regex name(R"(--[a-z][a-z0-9-]*)");
  std::set<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
    out.insert(it->str());
  return out;
}

bool names_option(const std::string& text, const std::string& option) {
  return std::regex_search(text, std::regex("(^|[^A-Za-z0-9-])" + option + "($|[^A-Za-z0-9-])"));
}

TEST(ManPages, NameEveryOptionTheirProgramTakesAndNoOther) {
  for (const Page& p : kPages) {
    SCOPED_TRACE(p.file);
    std::set<std::string> options;
    for (const std::string& args : p.help_args) {
      auto r = qtest::run_command(qtest::quoted(p.exe) + " " + args);
      ASSERT_EQ(r.status, 0) << args << ": " << r.output;
      options.merge(help_options(r.output));
    }
    ASSERT_TRUE(options.count("--help")) << "no option lines found in the help";
    const std::string page = page_text(p.file);
    ASSERT_FALSE(page.empty()) << "no man page";
    for (const std::string& o : options)
      EXPECT_TRUE(names_option(page, o)) << o << " is in the help but not in the man page";
    for (const std::string& o : long_options_in(page))
      EXPECT_TRUE(options.count(o))
          << o << " is in the man page but the program has no such option";
  }
}

}  // namespace
