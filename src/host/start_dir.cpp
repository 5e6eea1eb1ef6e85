// SPDX-License-Identifier: GPL-2.0-or-later
// The start directory: the one the user named, the working directory, or the installed one.
#include "host/start_dir.h"

#include <filesystem>
#include <system_error>

#include "host/data/data_dirs.h"
#include "host/script_player.h"

namespace host {
namespace fs = std::filesystem;

namespace {

// Settles which folder the run starts from, returning an empty string on success and otherwise the
// line to show. A folder named in the options is checked but never replaced. Without one, the
// installed files step in only when the working directory has no glyph files.
std::string start_folder(const pc::MachineOptions& o) {
  if (o.start_dir.empty()) return o.invocation_dir;
  // Normalizing is purely textual: a/../b becomes b without consulting the disk.
  return fs::path(resolve_path(o.invocation_dir, o.start_dir)).lexically_normal().string();
}

}  // namespace

std::string settle_start_dir(pc::MachineOptions& o, std::string& note) {
  std::error_code ec;
  if (!o.start_dir.empty()) {
    fs::path dir = start_folder(o);
    // With an error_code nothing is thrown, so a folder that cannot be examined is reported as
    // missing too.
    if (!fs::exists(dir, ec)) return "--start " + o.start_dir + ": no such folder";
    if (!fs::is_directory(dir, ec))
      return "--start " + o.start_dir + ": not a folder (give the folder of the start files)";
    std::string missing = missing_glyph_file(dir.string());
    if (!missing.empty())
      return (dir / missing).string() + ": no such glyph file in the folder --start names";
    return {};
  }
  const std::string& here = o.invocation_dir;
  // A partial set does not fall back: the check below names what is missing.
  if (holds_no_glyph_file(here)) {
    DataDirs data = find_data_dirs();
    if (!data.start.empty() && missing_glyph_file(data.start).empty()) {
      // Stored in the options so that unusable_start_files later names this folder, not the
      // working directory.
      o.start_dir = data.start;
      note =
          "no glyph files in the current folder: starting from the installed start files "
          "in " +
          data.start;
      return {};
    }
  }
  std::string missing = missing_glyph_file(here);
  if (!missing.empty())
    return (fs::path(here) / missing).string() +
           ": no such glyph file in the current folder; give the folder of the start files "
           "with --start DIR";
  return {};
}

std::string unusable_start_files(const pc::MachineOptions& o) {
  return "the glyph files in " + start_folder(o) +
         " cannot be used (the line above says which); give the folder of the start files "
         "with --start DIR";
}

}  // namespace host
