// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as qdiskset's layout file for a folder of four game files: the set is read and
// planned onto three disks, each file whole in its pieces and each disk within a floppy, or a
// ToolError says what is wrong. One file is larger than a floppy, so where the layout puts it
// decides how it is split and whether the set fits.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fat/floppy_image.h"
#include "fuzz_machine.h"
#include "set_builder.h"
#include "tool_error.h"

namespace {

std::uint64_t clusters_of(std::uint64_t bytes) {
  return (bytes + fat::kSectorBytes - 1) / fat::kSectorBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path game = [] {
    auto g = fuzz::start_dir() / "game";
    std::filesystem::create_directories(g);
    fuzz::put_file("game/QEL1.EXE", std::vector<std::uint8_t>(3000, 1));
    fuzz::put_file("game/QEL.DAT", nullptr, 0);
    std::filesystem::resize_file(g / "QEL.DAT", 2'000'000);  // sparse: it is never read
    fuzz::put_file("game/SOUND.MID", std::vector<std::uint8_t>(10, 3));
    fuzz::put_file("game/EMPTY.TXT", nullptr, 0);
    return g;
  }();
  fuzz::put_file("layout.txt", data, size);
  try {
    qdiskset::GameSet set = qdiskset::read_game_folder(game, fuzz::start_dir() / "layout.txt");
    const qdiskset::Capacity capacity = qdiskset::floppy_capacity();
    auto plan = qdiskset::plan_set(set, capacity);
    std::vector<std::uint64_t> placed(set.files.size(), 0);
    for (const auto& disk : plan) {
      std::uint64_t clusters = clusters_of(qdiskset::catalogue_bytes(set, disk).size());
      for (const auto& v : disk.volumes) {
        qdiskset::volume_name(set, v);
        if (v.offset != placed[v.game]) __builtin_trap();  // pieces in order, none left out
        placed[v.game] += v.size;
        clusters += clusters_of(v.size);
      }
      if (clusters > capacity.clusters || disk.volumes.size() + 1 > capacity.root_files)
        __builtin_trap();
    }
    for (std::size_t g = 0; g < set.files.size(); ++g)
      if (placed[g] != set.files[g].size) __builtin_trap();
  } catch (const qdiskset::ToolError&) {
  }
  return 0;
}
