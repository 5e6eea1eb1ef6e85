// SPDX-License-Identifier: GPL-2.0-or-later
// Comparing a set with its record.
#include "compare.h"

#include <algorithm>
#include <map>

namespace qdiskset {
namespace {

// Pairs the files of a record with those found, by name with ASCII letters raised to upper case,
// and describes what does not agree. The set's own files go through compare() first, then the
// installed ones if the record has them. Lines follow the record's order, with unrecorded files
// after them.
std::string key_of(const std::string& name) {
  std::string k = name;
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

std::string bytes(std::uint64_t n) {
  return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// What differs between two records of one file; empty when nothing does.
std::string what_differs(const FileRecord& want, const FileRecord& got) {
  // Files of different sizes cannot be the same, so the digests would add nothing: "1000 bytes,
  // recorded 1024".
  if (got.size != want.size) return bytes(got.size) + ", recorded " + std::to_string(want.size);
  // Two files that could not be read count as equal once their sizes agree.
  if (!want.digests && !got.digests) return {};
  if (!got.digests) return "cannot be read correctly, it could when recorded";
  if (!want.digests) return "reads correctly, it could not when recorded";
  std::string out;
  for (auto [label, field] : {std::pair{"crc32", &Digests::crc32}, std::pair{"md5", &Digests::md5},
                              std::pair{"sha1", &Digests::sha1}}) {
    const std::string& w = (*want.digests).*field;
    const std::string& g = (*got.digests).*field;
    // A digest the record leaves blank, as a DAT may, is not compared.
    if (w.empty() || w == g) continue;
    out += (out.empty() ? "" : "; ") + std::string(label) + " " + g + ", recorded " + w;
  }
  return out;
}

void compare(const std::vector<FileRecord>& want, const std::vector<FileRecord>& got,
             bool with_image_contents, const std::string& label, std::vector<std::string>* out) {
  // A multimap, because a name may occur more than once.
  std::multimap<std::string, std::size_t> found;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (with_image_contents || !got[i].in_image) found.emplace(key_of(got[i].name), i);
  for (const FileRecord& w : want) {
    auto it = found.find(key_of(w.name));
    if (it == found.end()) {
      out->push_back("missing: " + label + w.name + " (" + bytes(w.size) + ")");
      continue;
    }
    const FileRecord& g = got[it->second];
    // Each file found answers for one record: two records of A.TXT against one such file give one
    // missing line. g refers into got, so it outlives the erased entry.
    found.erase(it);
    if (std::string what = what_differs(w, g); !what.empty())
      out->push_back("differs: " + label + g.name + ": " + what);
  }
  std::vector<std::size_t> extra;
  for (const auto& [key, i] : found) extra.push_back(i);
  // The map is ordered by name; sorting the indexes restores the order of got.
  std::sort(extra.begin(), extra.end());
  for (std::size_t i : extra)
    out->push_back("extra: " + label + got[i].name + " (" + bytes(got[i].size) + ")");
}

}  // namespace

std::vector<std::string> differences(const SetRecord& recorded, const SetRecord& found) {
  std::vector<std::string> out;
  // A record of something that was no set has no files to compare, so this one line is the whole
  // answer.
  if (!recorded.error.empty()) {
    out.push_back("differs: recorded as no set (" + recorded.error + ")");
    return out;
  }
  compare(recorded.files, found.files, recorded.has_image_contents, "", &out);
  if (recorded.has_installed)
    compare(recorded.installed, found.installed, true, "installed ", &out);
  return out;
}

}  // namespace qdiskset
