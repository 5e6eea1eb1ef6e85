// SPDX-License-Identifier: GPL-2.0-or-later
// list and verify: each set checked, and compared with its record when one is given.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "commands.h"
#include "compare.h"
#include "in_order.h"
#include "json.h"
#include "named_sets.h"
#include "set_reader.h"
#include "set_record.h"
#include "shown/shown_text.h"
#include "tool_error.h"

namespace qdiskset {
namespace {

struct Comparison {
  bool recorded = false;
  std::string as;  // the record's name, when it is not the folder's
  std::vector<std::string> differences;
  bool matches() const { return recorded && differences.empty(); }
};

// The set's record: the one --as names, else the one of its folder's name, else the only one
// in the file, else one whose files it matches byte for byte (a copy restored under another
// name).
Comparison compare_with(const Records& records, const SetReport& r, const std::string& as) {
  Comparison c;
  auto against = [&](const std::string& name, const SetRecord& record) {
    c.recorded = true;
    c.as = name == r.folder ? std::string() : name;
    c.differences = differences(record, record_of(r, name));
  };
  auto it = records.sets.find(as.empty() ? r.folder : as);
  if (it != records.sets.end()) {
    against(it->first, it->second);
  } else if (as.empty() && records.sets.size() == 1) {
    against(records.sets.begin()->first, records.sets.begin()->second);
  } else if (as.empty()) {
    for (const auto& [name, record] : records.sets)
      if (differences(record, record_of(r, name)).empty()) {
        against(name, record);
        break;
      }
  }
  return c;
}

// The text starts with a comma because it continues an object that already has members.
std::string against_json(const Records& records, const Comparison& c) {
  std::string s = ",\"against\":{\"file\":" + json_string(records.path) +
                  ",\"recorded\":" + (c.recorded ? "true" : "false") +
                  ",\"matches\":" + (c.matches() ? "true" : "false") + ",\"differences\":[";
  for (std::size_t i = 0; i < c.differences.size(); ++i)
    s += (i ? "," : "") + json_string(c.differences[i]);
  return s + "]}";
}

// What follows the verdict on its line: "; matches FILE", "; 2 differences from FILE", ...
std::string against_tail(const Records& records, const SetReport& r, const Comparison& c,
                         const std::string& as) {
  if (!c.recorded)
    return "; not in " + records.path + " (no set named " + (as.empty() ? r.folder : as) +
           (as.empty() ? ", nor one of its files" : "") + ")";
  std::string named = c.as.empty() ? "" : " as " + c.as;
  if (c.matches()) return "; matches " + records.path + named;
  std::size_t n = c.differences.size();
  return "; " + std::to_string(n) + (n == 1 ? " difference" : " differences") + " from " +
         records.path + named;
}

void print_list(const NamedSet& s, const SetReport& r, bool hashes) {
  std::cout << "set " << r.name << " (" << (r.images ? "images" : "folders") << ")\n";
  list_set(open_named(s), std::cout);
  if (hashes) print_digests(r, std::cout);
  std::cout << r.name << ": "
            << (r.sound() ? "sound"
                          : "damaged, " + std::to_string(r.faults.size()) + " fault" +
                                (r.faults.size() == 1 ? "" : "s") + " (qdiskset verify names them)")
            << "\n";
}

}  // namespace

int check_sets(const std::vector<std::string>& args, const CheckOptions& o) {
  if (!o.as.empty() && o.against.empty())
    throw ToolError("--as names a set of the record: give the record with --against FILE");
  std::optional<Records> records;
  if (!o.against.empty()) records = read_records(o.against);
  int status = 0;
  for_each_report(name_sets(args), o.jobs, [&](const NamedSet& s, SetReport& r) {
    if (!r.error.empty()) {
      std::fprintf(stderr, "qdiskset: %s: %s\n", shown_text::shown(r.name).c_str(),
                   shown_text::shown(r.error).c_str());
      status = Statuses::kError;
    } else if (!r.sound()) {
      status = std::max(status, Statuses::kDamaged);
    }
    Comparison c;
    if (records && r.error.empty()) {
      c = compare_with(*records, r, o.as);
      if (!c.matches()) status = std::max(status, Statuses::kDamaged);
    }
    if (o.json) {
      std::cout << report_json(r, records && r.error.empty() ? against_json(*records, c) : "")
                << std::endl;
      return;
    }
    // Every set gets its line on standard output, one that is no set too, so that a filter
    // of the output never misses one.
    if (!r.error.empty() || !o.list) {
      if (o.hashes && r.error.empty()) print_digests(r, std::cout);
      print_verdict(r, std::cout, c.differences,
                    records && r.error.empty() ? against_tail(*records, r, c, o.as) : "");
    } else {
      print_list(s, r, o.hashes);
    }
    std::cout.flush();
  });
  return status;
}

}  // namespace qdiskset
