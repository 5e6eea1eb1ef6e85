// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a set the way the copy engine does: its faults, the files it installs, extracting.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "disk.h"

namespace qdiskset {

using DiskSet = std::vector<std::unique_ptr<Disk>>;
DiskSet open_set(const std::vector<std::filesystem::path>& disks);

// Something wrong with a set: on disk 1..3 (0: the set as a whole), in one of its files
// (empty: the disk itself).
struct Fault {
  int disk = 0;
  std::string file;
  std::string text;
};
// "disk 2 (PATH): FILE: TEXT"
std::string fault_line(const DiskSet& set, const Fault& f);

struct CatalogueInfo {
  bool present = false;
  std::uint64_t bytes = 0;
  int file_count = 0;
  unsigned split_mark = 0;
};
CatalogueInfo catalogue_info(const Disk& disk, int disk_index);

// Each disk's catalogue and volume files, as a table.
void list_set(const DiskSet& set, std::ostream& out);

// Every fault of the set: the disks' own (geometry, FATs, chains, names) and those against
// its catalogues. Notes that do not stop an installation go to notes.
std::vector<Fault> verify_set(const DiskSet& set, std::vector<std::string>* notes);

// The files the installer writes, each from its volume files in order, up to the point
// where the installer would stop (stop says why).
struct Piece {
  int disk;  // 0..2
  const DiskFile* file;
};
struct InstalledFile {
  std::string name;  // as DOS creates it: upper case
  std::uint64_t size = 0;
  std::vector<Piece> pieces;
  bool complete = true;  // false: its next piece lies beyond where the installer stops
};
struct InstallPlan {
  std::vector<InstalledFile> files;
  std::optional<Fault> stop;
  int volumes = 0;
};
InstallPlan plan_install(const DiskSet& set);

struct ExtractOptions {
  std::filesystem::path output;
  bool lowercase = false;
  bool overwrite = false;
  bool progress = false;  // a progress line on standard error
  // Each file gets the date of its first volume file, each folder made that of its first file.
  bool keep_dates = true;
};
struct ExtractResult {
  int files_written = 0;  // destination files
  int volumes_copied = 0;
  std::uint64_t bytes = 0;
  std::vector<std::string> left_out;  // why files were not written, one line each
};
// Installs the plan into options.output. A file some of whose bytes cannot be read
// correctly is not written at all (left_out says so); every other file is written whole
// or not at all. Throws ToolError when the output cannot be written.
ExtractResult extract_set(const DiskSet& set, const InstallPlan& plan,
                          const ExtractOptions& options);

}  // namespace qdiskset
