// SPDX-License-Identifier: GPL-2.0-or-later
// The sets a command line names: set folders, or the three disks of one set.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "report.h"
#include "set_reader.h"

namespace qdiskset {

struct NamedSet {
  std::string name;  // as given
  std::vector<std::filesystem::path> disks;
  std::filesystem::path archive;  // or the archive that holds them
  bool images = false;
  std::string error;  // why it is not a set
};

// Each argument is a set folder or an archive of a set; three arguments none of which holds
// disks are the three disks of one set.
std::vector<NamedSet> name_sets(const std::vector<std::string>& args);

// Its disks, from their files or from its archive. Throws ToolError.
DiskSet open_named(const NamedSet& s);

// The folder a set is known by in manifests and DAT files: the one that holds its disk 1 (the
// set folder itself), or the argument when no disk was found.
std::filesystem::path set_folder(const NamedSet& s);

// Checks the set; a folder that is not a set gives a report that says why. Its folder is
// named (see set_folder_name).
SetReport report_of(const NamedSet& s);

}  // namespace qdiskset
