// SPDX-License-Identifier: GPL-2.0-or-later
// What several fuzz targets share: a machine started once on a scratch start directory, and a
// way to cut one input into several files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// The scratch directory that is the machine's start directory (Z:, the current drive); made
// once, removed when the process ends.
const std::filesystem::path& start_dir();
// Resets the machine (its far memory among the rest) and configures it on start_dir(), with
// hard_disk (when not empty) as C:; opens the graphics screen when asked.
void start_machine(bool graphics = false, const std::string& hard_disk = {});
// Puts a file into the start directory.
void put_file(const std::string& name, const std::uint8_t* data, std::size_t size);
void put_file(const std::string& name, const std::vector<std::uint8_t>& bytes);

// Takes a 16-bit little-endian length and that many bytes (or what is left) off the input.
std::vector<std::uint8_t> take(const std::uint8_t*& data, std::size_t& size);

}  // namespace fuzz
