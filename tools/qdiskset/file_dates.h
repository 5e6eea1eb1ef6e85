// SPDX-License-Identifier: GPL-2.0-or-later
// The dates extract gives what it writes: the volume files' dates, not the time of the run.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

namespace qdiskset {

// A directory entry's date and time as a host time, read as local time as DOS wrote it;
// nothing when the words name no real moment (a date of 0, a 30 February).
std::optional<std::timespec> dos_entry_time(std::uint16_t date, std::uint16_t time);

// The folders that making dir would make, dir first.
std::vector<std::filesystem::path> missing_folders(const std::filesystem::path& dir);

// Gives each folder the date when. A link put in a folder's place keeps its target's date.
// Throws ToolError naming a folder whose date cannot be set.
void date_folders(const std::vector<std::filesystem::path>& folders, const std::timespec& when);

}  // namespace qdiskset
