// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a DAT file given to verify --against: read whole or refused with a ToolError.
// What is read, written out as a DAT again, reads back the same, and compares equal to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "compare.h"
#include "dat_reader.h"
#include "dat_writer.h"
#include "tool_error.h"

namespace {

bool full(const qdiskset::FileRecord& f) {
  return !f.digests ||
         (!f.digests->crc32.empty() && !f.digests->md5.empty() && !f.digests->sha1.empty());
}

bool same(const qdiskset::FileRecord& a, const qdiskset::FileRecord& b) {
  if (a.name != b.name || a.size != b.size || a.digests.has_value() != b.digests.has_value())
    return false;
  return !a.digests || (a.digests->crc32 == b.digests->crc32 && a.digests->md5 == b.digests->md5 &&
                        a.digests->sha1 == b.digests->sha1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qdiskset::Records records;
  records.path = "fuzz.dat";
  try {
    qdiskset::read_dat(std::string_view(reinterpret_cast<const char*>(data), size), &records);
  } catch (const qdiskset::ToolError&) {
    return 0;
  }
  std::vector<qdiskset::SetRecord> sets;
  for (const auto& [name, s] : records.sets) {
    if (!qdiskset::differences(s, s).empty()) std::abort();
    bool all_full = true;
    for (const auto& f : s.files) all_full = all_full && full(f);
    for (const auto& f : s.installed) all_full = all_full && full(f);
    if (all_full) sets.push_back(s);
  }
  qdiskset::Records again;
  again.path = "again.dat";
  qdiskset::read_dat(qdiskset::dat_text(qdiskset::dat_header("fuzz", "", 0), sets), &again);
  for (const auto& s : sets) {
    auto it = again.sets.find(s.name);
    if (it == again.sets.end() || it->second.files.size() != s.files.size()) std::abort();
    for (std::size_t i = 0; i < s.files.size(); ++i)
      if (!same(s.files[i], it->second.files[i])) std::abort();
  }
  return 0;
}
