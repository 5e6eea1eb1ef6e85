// SPDX-License-Identifier: GPL-2.0-or-later
// The digests of the files the installer writes, taken from the volume files' bytes as they
// are read for their own digests, so that each byte of a set is read once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "digests.h"
#include "set_reader.h"

namespace qdiskset {

class InstalledDigests {
 public:
  explicit InstalledDigests(const InstallPlan& plan);
  // A disk's file is about to be read: add() then takes its blocks, end() says whether all of
  // them could be read correctly.
  void begin(const DiskFile* file);
  void add(const std::uint8_t* data, std::size_t size);
  void end(bool readable);
  // For each file of the plan: its digests, or none when a piece could not be read or lies
  // beyond where the installer stops. A piece that came before its turn (two rows of one disk
  // joined into one file, not in name order) is read again here, in turn.
  std::vector<std::optional<Digests>> finish(const DiskSet& set);

 private:
  struct Joined {
    Hasher hasher;
    std::size_t next = 0;  // the piece the hasher takes next
    bool readable = true;
  };
  const InstallPlan& plan_;
  std::vector<Joined> files_;
  std::multimap<const DiskFile*, std::pair<std::size_t, std::size_t>> pieces_;  // file, piece
  const DiskFile* current_ = nullptr;
  std::vector<std::size_t> feeding_;  // the files whose next piece is being read
};

}  // namespace qdiskset
