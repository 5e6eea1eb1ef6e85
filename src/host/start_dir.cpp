// SPDX-License-Identifier: GPL-2.0-or-later
// The start directory: the one the user named, the working directory, or the installed one.
#include "host/start_dir.h"

#include <filesystem>
#include <system_error>

#include "host/data/data_dirs.h"
#include "host/script_player.h"
#include "messages/messages.h"

namespace host {
namespace fs = std::filesystem;

namespace {

// The normalising works on the text alone, without looking at the disk: "../glyphs" given in
// /work/a becomes /work/glyphs.
std::string start_folder(const pc::MachineOptions& o) {
  if (o.start_dir.empty()) return o.invocation_dir;
  return fs::path(resolve_path(o.invocation_dir, o.start_dir)).lexically_normal().string();
}

}  // namespace

std::string settle_start_dir(pc::MachineOptions& o, std::string& note) {
  std::error_code ec;
  if (!o.start_dir.empty()) {
    fs::path dir = start_folder(o);
    // With ec the file system calls do not throw; a path that cannot be examined is reported like
    // one that does not exist.
    if (!fs::exists(dir, ec)) return msg::trf("--start %s: no such folder", {o.start_dir});
    if (!fs::is_directory(dir, ec))
      return msg::trf("--start %s: not a folder (give the folder of the start files)",
                      {o.start_dir});
    std::string missing = missing_glyph_file(dir.string());
    if (!missing.empty())
      return msg::trf("%s: no such glyph file in the folder --start names",
                      {(dir / missing).string()});
    return {};
  }
  const std::string& here = o.invocation_dir;
  // Only a folder with no glyph file at all falls back to the installed files. One that holds some
  // but not all reaches the check below, which names a missing file.
  if (holds_no_glyph_file(here)) {
    DataDirs data = find_data_dirs();
    // An incomplete installed set is passed over, and the message is then about the current
    // folder.
    if (!data.start.empty() && missing_glyph_file(data.start).empty()) {
      // Stored in the options so that start_folder, and with it unusable_start_files, later names
      // the folder really used.
      o.start_dir = data.start;
      note = msg::trf(
          "no glyph files in the current folder: starting from the installed start "
          "files in %s",
          {data.start});
      return {};
    }
  }
  std::string missing = missing_glyph_file(here);
  if (!missing.empty())
    return msg::trf(
        "%s: no such glyph file in the current folder; give the folder of the start "
        "files with --start DIR",
        {(fs::path(here) / missing).string()});
  return {};
}

std::string unusable_start_files(const pc::MachineOptions& o) {
  return msg::trf(
      "the glyph files in %s cannot be used (the line above says which); give the "
      "folder of the start files with --start DIR",
      {start_folder(o)});
}

}  // namespace host
