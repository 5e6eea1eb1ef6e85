// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing F12's folder, and reading the desktop's pictures folder from user-dirs.dirs.
#include "host/window/screenshot_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

// Chooses the screenshot folder by trying candidates in order, and falls back on the start folder
// when the last cannot be made. screenshot_folder reads the desktop's settings file and hands its
// text to pictures_dir_of, which works on text alone and touches no files. Paths from the
// environment count only when absolute; a relative one is treated as unset. Filesystem calls take
// an error_code, so a failed check moves the choice on instead of throwing.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? std::string(v) : std::string();
}

bool same_folder(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the folders themselves, so a symbolic link to the home folder matches too.
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

std::string read_small_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(64 * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that cannot be opened gives empty text; one over 64 KiB is cut.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

std::string pictures_dir_of(const std::string& user_dirs, const std::string& home) {
  // Lines as xdg-user-dirs writes them: XDG_PICTURES_DIR="$HOME/Pictures" or an absolute
  // path, with \ before a quote, a backslash, $ or `; # starts a comment.
  const std::string key = "XDG_PICTURES_DIR=\"";
  std::string found;
  std::istringstream lines(user_dirs);
  for (std::string line; std::getline(lines, line);) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value;
    bool closed = false;
    for (std::size_t i = start + key.size(); i < line.size() && !closed; ++i) {
      if (line[i] == '\\' && i + 1 < line.size())
        value += line[++i];
      else if (line[i] == '"')
        closed = true;
      else
        value += line[i];
    }
    if (!closed) continue;
    // $HOMEWORK/x has 'W' at index 5, so it is not expanded and is then skipped as not absolute.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // With home /home/u, "$HOME/" has lost its slash by now, so it equals home and clears what an
    // earlier line gave.
    found = value == home ? std::string() : value;  // the last line given is the one used
  }
  return found;
}

std::string screenshot_folder(const std::string& here) {
  const std::string home = env("HOME");
  if (!same_folder(here, home)) return here;
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::error_code ec;
  std::string pictures =
      pictures_dir_of(read_small_file(fs::path(config) / "user-dirs.dirs"), home);
  if (pictures.empty()) pictures = home + "/Pictures";
  if (fs::is_directory(pictures, ec)) return pictures;
  std::string state = env("XDG_STATE_HOME");
  if (state.empty()) state = home + "/.local/state";
  const std::string folder = state + "/quorvex-setup/screenshots";
  fs::create_directories(folder, ec);
  return ec ? here : folder;
}

}  // namespace host
