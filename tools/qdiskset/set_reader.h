// Reading a set the way the copy engine does: list, verify and extract.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "disk.h"

namespace qdiskset {

using DiskSet = std::vector<std::unique_ptr<Disk>>;
DiskSet open_set(const std::vector<std::filesystem::path>& disks);

// Each disk's catalogue and volume files, as a table.
void list_set(const DiskSet& set, std::ostream& out);

// Every fault of the set against its catalogues, one line each (empty: the set is sound).
// Notes that do not stop an installation go to notes.
std::vector<std::string> verify_set(const DiskSet& set, std::vector<std::string>* notes);

struct ExtractOptions {
  std::filesystem::path output;
  bool lowercase = false;
  bool overwrite = false;
  bool progress = false;  // a progress line on standard error
};
struct ExtractResult {
  int files_written = 0;  // destination files
  int volumes_copied = 0;
  std::uint64_t bytes = 0;
};
// Installs the set into options.output by the copy engine's rules; throws ToolError at the
// first fault, leaving the files written before it (the message says so).
ExtractResult extract_set(const DiskSet& set, const ExtractOptions& options);

}  // namespace qdiskset
