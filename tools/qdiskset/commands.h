// SPDX-License-Identifier: GPL-2.0-or-later
// The commands that read sets without writing them: list, verify (against a record or not), dat.
#pragma once

#include <string>
#include <vector>

namespace qdiskset {

struct Statuses {
  static constexpr int kDamaged = 1;
  static constexpr int kError = 2;
};

struct CheckOptions {
  bool list = false;  // list's table, else verify's lines
  bool hashes = false;
  bool json = false;
  std::string against;  // a manifest or DAT file to compare each set with
  std::string as;       // the record's set to compare with, whatever the folder's name
  int jobs = 1;         // sets checked at once
};
// Prints what list or verify say of each set. The status is the worst of the sets': 1 for a
// damaged set, one that differs from its record or one the record lacks, 2 for one that is no
// set. Throws ToolError when the record cannot be read.
int check_sets(const std::vector<std::string>& args, const CheckOptions& options);

struct DatOptions {
  std::string name, description, author;
  int jobs = 1;  // sets read at once
};
// Writes a DAT file of the sets on standard output. Sets that are not sets are left out, with a
// line each on standard error (status 2); damaged sets are described as they are (status 1).
int write_dat(const std::vector<std::string>& args, const DatOptions& options);

}  // namespace qdiskset
