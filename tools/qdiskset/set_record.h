// SPDX-License-Identifier: GPL-2.0-or-later
// What is known of a set's files, by name, size and digests: read now, or from a saved manifest
// or a DAT file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "digests.h"
#include "report.h"

namespace qdiskset {

struct FileRecord {
  // Shown as in a DAT file: "disk1.img" (an image), "disk1/QEL.000" (a folder disk's file),
  // "disk1.img/QEL.000" (a file inside an image, known from manifests only), or for the files
  // the installer writes, their names ("QEL.DAT").
  std::string name;
  std::uint64_t size = 0;
  // Empty digests are not known; none at all: it could not be read correctly.
  std::optional<Digests> digests;
  bool in_image = false;  // a file inside an image
};

struct SetRecord {
  std::string name;   // its folder's name
  std::string error;  // recorded as no set: why
  std::vector<FileRecord> files;
  std::vector<FileRecord> installed;
  bool has_installed = true;        // false: what it installs was not recorded
  bool has_image_contents = false;  // the files inside its images were recorded
  int line = 0;                     // where the record starts in its file
};

// The sets of a manifest or a DAT file, by name.
struct Records {
  std::string path;
  std::string kind;  // "manifest" or "DAT"
  std::map<std::string, SetRecord> sets;
};

// A host name's bytes as text for a DAT file and for lines: valid UTF-8 is kept, every other
// byte, and every control character, is written \xNN.
std::string host_text(const std::string& bytes);
// The name a set is known by: the last part of its folder's absolute path, as host_text shows it.
std::string set_folder_name(const std::filesystem::path& folder);
// The last name of a path as written, as host_text shows it ("disk1.img" of "set/disk1.img",
// "set" of "archive/set/"); empty for "", "." and "..".
std::string last_name(const std::string& path);
// The last name of the folder a path as written lies in ("set" of "archive/set/disk1"); empty
// when it names none.
std::string folder_name_of(const std::string& path);

// The record of a set just read: every image and the files in it, or every folder disk's file,
// and the files it installs.
SetRecord record_of(const SetReport& report, const std::string& name);

// Reads a manifest (what verify --json writes, one set or many) or a Logiqx XML DAT file,
// whichever it is. Throws ToolError naming the file, and the line, of what is wrong.
Records read_records(const std::string& path);

}  // namespace qdiskset
