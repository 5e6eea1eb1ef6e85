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
  // The bytes of a disk's file, read whole, or nullptr when they cannot be read correctly.
  // Pieces are joined in the installer's order whatever order they come in.
  void add(const DiskFile* file, const std::vector<std::uint8_t>* bytes);
  // For each file of the plan: its digests, or none when a piece could not be read, was never
  // given, or lies beyond where the installer stops.
  std::vector<std::optional<Digests>> finish();

 private:
  struct Joined {
    Hasher hasher;
    std::size_t next = 0;  // the piece the hasher takes next
    bool readable = true;
    std::map<std::size_t, std::vector<std::uint8_t>> early;  // pieces that came before their turn
  };
  const InstallPlan& plan_;
  std::vector<Joined> files_;
  std::multimap<const DiskFile*, std::pair<std::size_t, std::size_t>> pieces_;  // file, piece
};

}  // namespace qdiskset
