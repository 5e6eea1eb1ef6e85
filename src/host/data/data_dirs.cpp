// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own files, found relative to its executable.
#include "host/data/data_dirs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace host {
namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so each character goes through
  // unsigned char first.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The regular files of dir, by their lower-case names.
std::set<std::string> file_names(const std::string& dir) {
  // A directory that cannot be opened gives an empty set rather than an exception, so its glyph
  // files count as missing.
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.insert(lower(it->path().filename().string()));
  return names;
}

}  // namespace

// Two steps up from the executable give the prefix: /opt/bin/quorvex-setup leads to
// /opt/share/quorvex-setup. The installed place wins over the build tree, and only the start
// folder is tested; the floppies path is returned unchecked.
DataDirs data_dirs_for(const std::string& exe) {
  std::error_code ec;
  fs::path bin = fs::path(exe).parent_path();
  fs::path installed = bin.parent_path() / "share" / "quorvex-setup";
  if (fs::is_directory(installed / "start", ec))
    return {(installed / "start").string(), (installed / "demo" / "floppies").string()};
  fs::path built = bin.parent_path() / "demo";
  if (fs::is_directory(built / "start", ec))
    return {(built / "start").string(), (built / "floppies").string()};
  return {};
}

// The Linux link names the running executable whatever the current directory or the command typed.
// If it cannot be read, both fields stay empty.
DataDirs find_data_dirs() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return data_dirs_for(exe.string());
}

std::string missing_glyph_file(const std::string& dir) {
  std::set<std::string> names = file_names(dir);
  for (const char* f : kGlyphFiles)
    if (!names.count(f)) return f;
  return {};
}

// Not the opposite of a complete set: with only asc.1 present this is false, while
// missing_glyph_file returns spc.1.
bool holds_no_glyph_file(const std::string& dir) {
  std::set<std::string> names = file_names(dir);
  return std::none_of(std::begin(kGlyphFiles), std::end(kGlyphFiles),
                      [&](const char* f) { return names.count(f) != 0; });
}

}  // namespace host
