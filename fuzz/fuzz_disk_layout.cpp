// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as qdiskset's layout file for a small game folder: the set is read and planned
// onto three disks, or a ToolError says what is wrong.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_machine.h"
#include "set_builder.h"
#include "tool_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path game = [] {
    auto g = fuzz::start_dir() / "game";
    std::filesystem::create_directories(g);
    fuzz::put_file("game/QEL1.EXE", std::vector<std::uint8_t>(3000, 1));
    fuzz::put_file("game/QEL.DAT", std::vector<std::uint8_t>(100, 2));
    fuzz::put_file("game/SOUND.MID", std::vector<std::uint8_t>(10, 3));
    fuzz::put_file("game/EMPTY.TXT", nullptr, 0);
    return g;
  }();
  fuzz::put_file("layout.txt", data, size);
  try {
    qdiskset::GameSet set = qdiskset::read_game_folder(game, fuzz::start_dir() / "layout.txt");
    auto plan = qdiskset::plan_set(set, qdiskset::floppy_capacity());
    for (const auto& disk : plan) {
      qdiskset::catalogue_bytes(set, disk);
      for (const auto& v : disk.volumes) qdiskset::volume_name(set, v);
    }
  } catch (const qdiskset::ToolError&) {
  }
  return 0;
}
