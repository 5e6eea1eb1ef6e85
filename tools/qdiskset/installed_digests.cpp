// SPDX-License-Identifier: GPL-2.0-or-later
// Digests of installed files, joined from their pieces in one pass over a set.
#include "installed_digests.h"

#include "tool_error.h"

namespace qdiskset {

// Joins the digests of installed files while the volume files are read for another purpose. The
// constructor maps each volume file to the pieces it supplies; begin, add and end then run once
// around each file read, and finish comes last, reading what is still due and closing the hashers.
// The plan is held by reference and must outlive the object.
InstalledDigests::InstalledDigests(const InstallPlan& plan)
    : plan_(plan), files_(plan.files.size()) {
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    files_[i].readable = plan.files[i].complete;
    for (std::size_t p = 0; p < plan.files[i].pieces.size(); ++p)
      pieces_.emplace(plan.files[i].pieces[p].file, std::make_pair(i, p));
  }
}

void InstalledDigests::begin(const DiskFile* file) {
  current_ = file;
  feeding_.clear();
  auto [from, to] = pieces_.equal_range(file);
  for (auto it = from; it != to; ++it) {
    auto [i, p] = it->second;
    // A hasher takes bytes in order only. With pieces A and B, reading B first feeds nothing as
    // next is 0; A then moves next to 1, and finish reads B.
    if (files_[i].readable && files_[i].next == p) feeding_.push_back(i);
  }
}

void InstalledDigests::add(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i : feeding_) files_[i].hasher.add(data, size);
}

void InstalledDigests::end(bool readable) {
  if (!readable) {
    auto [from, to] = pieces_.equal_range(current_);
    // Marks files that were not being fed too, as they need this piece later.
    for (auto it = from; it != to; ++it) files_[it->second.first].readable = false;
  } else {
    for (std::size_t i : feeding_) ++files_[i].next;
  }
  current_ = nullptr;
  feeding_.clear();
}

std::vector<std::optional<Digests>> InstalledDigests::finish(const DiskSet& set) {
  std::vector<std::optional<Digests>> out;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    Joined& j = files_[i];
    const std::vector<Piece>& pieces = plan_.files[i].pieces;
    for (; j.readable && j.next < pieces.size(); ++j.next) {
      try {
        set[pieces[j.next].disk]->read_blocks(
            *pieces[j.next].file,
            [&](const std::uint8_t* data, std::size_t size) { j.hasher.add(data, size); });
      } catch (const ToolError&) {
        j.readable = false;
      }
    }
    if (j.readable)
      out.push_back(j.hasher.finish());
    else
      out.emplace_back();
  }
  return out;
}

}  // namespace qdiskset
