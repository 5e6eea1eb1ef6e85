// SPDX-License-Identifier: GPL-2.0-or-later
// What qdiskset says of one set: its disks, files, checksums, faults, as text or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "digests.h"
#include "set_reader.h"

namespace qdiskset {

struct FileReport {
  std::string name;
  std::uint64_t size = 0;
  unsigned attributes = 0;
  std::optional<Digests> digests;  // none when its bytes cannot be read correctly
  std::string host;                // a folder disk's host name for it
};

struct DiskReport {
  std::string path;
  bool image = false;
  std::uint64_t image_bytes = 0;
  std::optional<Digests> image_digests;
  // The file as it is stored, when the image was decoded from another format.
  std::uint64_t stored_bytes = 0;
  std::optional<Digests> stored_digests;
  CatalogueInfo catalogue;
  std::vector<FileReport> files;
};

struct SetReport {
  std::string name;    // as given on the command line
  std::string folder;  // the name manifests and DAT files know it by (see set_folder_name)
  std::string error;   // why it is not a set at all (nothing else is filled then)
  bool images = false;
  std::vector<DiskReport> disks;
  std::vector<FileReport> installed;  // as the installer writes them
  std::vector<std::string> faults;    // one line each, naming the disk and the file
  std::vector<Fault> fault_facts;     // the same, field by field
  std::vector<std::string> notes;
  bool sound() const { return error.empty() && faults.empty(); }
};

// Reads every file of the set and checks it.
SetReport check_set(const std::string& name, const DiskSet& set, bool images);
SetReport not_a_set(const std::string& name, const std::string& why);

// "NAME: note: ...", "NAME: fault: ..." lines, a "NAME: LINE" for each of more, then "NAME: sound"
// or "NAME: damaged, N faults", followed by tail.
void print_verdict(const SetReport& r, std::ostream& out, const std::vector<std::string>& more = {},
                   const std::string& tail = "");
// Size, CRC32, MD5 and SHA-1 of each image (of each file for folder disks) and of each file
// the installer writes.
void print_digests(const SetReport& r, std::ostream& out);
// One line of JSON; members, when given, is added at its end (",\"key\":value...").
std::string report_json(const SetReport& r, const std::string& members = "");

}  // namespace qdiskset
