// SPDX-License-Identifier: GPL-2.0-or-later
// Every test runs as a user with nothing of their own: HOME and the XDG base folders name
// empty folders made for the run, so neither the tests nor the programs they start (through
// a shell too) read a developer's machine file, settings or data, or write into them; and
// the language is English.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class EmptyUserFolders : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "quorvex-user-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
      ADD_FAILURE() << pattern << ": cannot make the tests' empty user folders";
      return;
    }
    root_ = pattern;
    const struct {
      const char* variable;
      const char* folder;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_STATE_HOME", "state"},
                   {"XDG_CACHE_HOME", "cache"}};
    for (const auto& f : folders) {
      fs::path dir = root_ / f.folder;
      fs::create_directory(dir, ec);
      if (ec || ::setenv(f.variable, dir.c_str(), 1) != 0)
        ADD_FAILURE() << dir.string() << ": cannot be made the tests' " << f.variable;
    }
    // In English, the messages' own language, whatever the developer reads: a test of
    // another language asks for it.
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(v);
    ::setenv("LANG", "C", 1);
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

 private:
  fs::path root_;
};

// Listing the tests runs no environment, so only a real run makes the folders.
[[maybe_unused]] const ::testing::Environment* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new EmptyUserFolders);

}  // namespace
