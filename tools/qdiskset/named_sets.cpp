// SPDX-License-Identifier: GPL-2.0-or-later
// Sets as the command line names them.
#include "named_sets.h"

#include <algorithm>

#include "set_reader.h"
#include "set_record.h"
#include "tool_error.h"

namespace qdiskset {
namespace fs = std::filesystem;

// Sorts the command line's arguments into NamedSets, which the other functions here open, check
// and name. An argument that cannot be located is not thrown back but kept with its error, so the
// sets after it are still handled; report_of turns that error into a report. A non-empty archive
// field decides how a set is opened and which folder name it gets.
std::vector<NamedSet> name_sets(const std::vector<std::string>& args) {
  bool any_set = std::any_of(args.begin(), args.end(), [](const std::string& a) {
    DiskKinds k = disk_kinds(a);
    return k.folders || k.images || is_archive_file(a);
  });
  std::vector<NamedSet> sets;
  // Any other number of loose arguments goes to the loop below, where each is taken as a set of
  // its own.
  if (!any_set && args.size() == static_cast<std::size_t>(kDisksPerSet)) {
    NamedSet s{args[0] + " " + args[1] + " " + args[2], {args[0], args[1], args[2]}, {}, false, ""};
    std::error_code ec;
    int files = 0, folders = 0;
    for (const auto& a : args) {
      // Each bool counts as 0 or 1. With ec passed, a path that does not exist counts as neither
      // instead of throwing.
      files += fs::is_regular_file(a, ec);
      folders += fs::is_directory(a, ec);
    }
    // A disk that is neither is left for opening it to name.
    s.images = files > 0 && folders == 0;
    if (files > 0 && folders > 0)
      s.error = "mixes disk folders and disk images; a set is one kind of disk";
    sets.push_back(s);
    return sets;
  }
  for (const auto& a : args) {
    NamedSet s{a, {}, {}, false, ""};
    if (is_archive_file(a)) {
      s.archive = a;
      s.images = true;
      sets.push_back(s);
      continue;
    }
    try {
      SetDisks found = locate_set(a);
      s.disks = found.disks;
      s.images = found.images;
    } catch (const ToolError& e) {
      s.error = e.what();
      // The name is printed in front of the error later, so "dir: reason" is cut to "reason" to
      // avoid showing dir twice.
      if (s.error.rfind(a + ": ", 0) == 0) s.error.erase(0, a.size() + 2);
    }
    sets.push_back(s);
  }
  return sets;
}

DiskSet open_named(const NamedSet& s) {
  return s.archive.empty() ? open_set(s.disks) : archive_disks(s.archive);
}

fs::path set_folder(const NamedSet& s) {
  // An archive of a set is known by its name without the archive's extensions.
  if (!s.archive.empty()) {
    // Takes off one extension a turn: game.tar.gz becomes game.tar, then game.
    fs::path name = s.archive.filename();
    while (name.has_extension()) name = name.stem();
    return fs::absolute(s.archive).lexically_normal().parent_path() / name;
  }
  if (s.disks.empty()) return s.name;
  std::error_code ec;
  // Made absolute first, so that a bare "disk1" still has a parent folder to return.
  fs::path disk = fs::absolute(s.disks[0], ec).lexically_normal();
  if (disk.filename().empty()) disk = disk.parent_path();  // "disk1/"
  return disk.parent_path();
}

SetReport report_of(const NamedSet& s) {
  SetReport r;
  if (!s.error.empty()) {
    r = not_a_set(s.name, s.error);
  } else {
    try {
      DiskSet set = open_named(s);
      r = check_set(s.name, set, s.images);
    } catch (const ToolError& e) {
      std::string why = e.what();
      if (why.rfind(s.name + ": ", 0) == 0) why.erase(0, s.name.size() + 2);
      r = not_a_set(s.name, why);
    }
  }
  // Set for failed sets too, so report_json can give them a "name" as well.
  r.folder = set_folder_name(set_folder(s));
  return r;
}

}  // namespace qdiskset
