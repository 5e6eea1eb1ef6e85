// SPDX-License-Identifier: GPL-2.0-or-later
// Planning a three-disk set from a folder of game files and writing it as folders or images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qdiskset {

struct GameFile {
  std::string name;  // DOS name, upper case
  std::filesystem::path host;
  std::uint64_t size;
  long long mtime;  // seconds since 1970
};

// One volume file: a game file or a piece of one.
struct Volume {
  std::size_t game;  // index into the game files
  std::uint64_t offset, size;
  int number;  // VolumeNo
};

struct DiskPlan {
  std::vector<Volume> volumes;
  bool continues = false;  // SplitMark 255
};

struct Capacity {
  std::uint32_t clusters;    // data clusters of 512 bytes
  std::uint32_t root_files;  // root entries left for the catalogue and the volume files
};
// A 1.44 MB floppy, its volume label entry taken.
Capacity floppy_capacity();

// The game files of a folder, in the order they go onto the disks: by name, or as the
// layout file lists them (one name a line; a line "--" starts the next disk).
struct GameSet {
  std::vector<GameFile> files;
  std::vector<std::size_t> breaks;  // indices of files that start a new disk
};
GameSet read_game_folder(const std::filesystem::path& dir, const std::filesystem::path& layout);

// Assigns the files to three disks in order, splitting a file at a disk boundary.
std::vector<DiskPlan> plan_set(const GameSet& set, Capacity capacity);

// The bytes of one disk's catalogue.
std::vector<std::uint8_t> catalogue_bytes(const GameSet& set, const DiskPlan& disk);
// "BASE.nnn"
std::string volume_name(const GameSet& set, const Volume& v);

enum class Output { kFolders, kImages };
// Writes OUT/disk1..disk3 (folders) or OUT/disk1.img..disk3.img, each disk complete before it
// is put in place. Refuses to replace existing disks unless replace is set.
void write_set(const GameSet& set, const std::vector<DiskPlan>& plan,
               const std::filesystem::path& out, Output form, bool replace);

}  // namespace qdiskset
