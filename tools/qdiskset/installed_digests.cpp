// SPDX-License-Identifier: GPL-2.0-or-later
// Digests of installed files, joined from their pieces in one pass over a set.
#include "installed_digests.h"

namespace qdiskset {

InstalledDigests::InstalledDigests(const InstallPlan& plan)
    : plan_(plan), files_(plan.files.size()) {
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    files_[i].readable = plan.files[i].complete;
    for (std::size_t p = 0; p < plan.files[i].pieces.size(); ++p)
      pieces_.emplace(plan.files[i].pieces[p].file, std::make_pair(i, p));
  }
}

void InstalledDigests::add(const DiskFile* file, const std::vector<std::uint8_t>* bytes) {
  auto [from, to] = pieces_.equal_range(file);
  for (auto it = from; it != to; ++it) {
    auto [i, p] = it->second;
    Joined& j = files_[i];
    if (!bytes) j.readable = false;
    if (!j.readable) continue;
    if (p != j.next) {
      j.early[p] = *bytes;
      continue;
    }
    j.hasher.add(*bytes);
    ++j.next;
    for (auto e = j.early.find(j.next); e != j.early.end(); e = j.early.find(j.next)) {
      j.hasher.add(e->second);
      j.early.erase(e);
      ++j.next;
    }
  }
}

std::vector<std::optional<Digests>> InstalledDigests::finish() {
  std::vector<std::optional<Digests>> out;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    Joined& j = files_[i];
    if (j.readable && j.next == plan_.files[i].pieces.size())
      out.push_back(j.hasher.finish());
    else
      out.emplace_back();
  }
  return out;
}

}  // namespace qdiskset
