// SPDX-License-Identifier: GPL-2.0-or-later
// Dates of extracted files and of the folders made for them.
#include "file_dates.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fat/dos_time.h"
#include "tool_error.h"

namespace qdiskset {
namespace fs = std::filesystem;

// Turns volume files' DOS dates into host times and puts a date on folders that an extraction
// makes. missing_folders has to run before the folders are made, since it lists what does not
// exist yet; date_folders belongs after the last file is written, because a new entry in a folder
// changes the folder's date.
std::optional<std::timespec> dos_entry_time(std::uint16_t date, std::uint16_t time) {
  std::optional<fat::CalendarTime> c = fat::calendar_time(date, time);
  if (!c) return std::nullopt;
  std::tm tm{};
  tm.tm_year = c->year - 1900;
  tm.tm_mon = c->month - 1;
  tm.tm_mday = c->day;
  tm.tm_hour = c->hour;
  tm.tm_min = c->minute;
  tm.tm_sec = c->second;
  tm.tm_isdst = -1;  // as the local rules of that day have it
  std::time_t t = std::mktime(&tm);
  // -1 lies just before 1970 and DOS years start at 1980, so it can only mean failure.
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::timespec{t, 0};
}

std::vector<fs::path> missing_folders(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::path p = dir.lexically_normal(); !p.empty();) {
    if (!p.has_filename()) p = p.parent_path();  // "out/"
    // The link itself is looked at, so a dangling link counts as there and ends the walk up.
    if (p.empty() || fs::symlink_status(p, ec).type() != fs::file_type::not_found) break;
    out.push_back(p);
    fs::path up = p.parent_path();
    if (up == p) break;
    p = up;
  }
  return out;
}

void date_folders(const std::vector<fs::path>& folders, const std::timespec& when) {
  const std::timespec times[2] = {when, when};
  for (const fs::path& f : folders)
    if (::utimensat(AT_FDCWD, f.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
      throw ToolError(f.string() + ": its date cannot be set (" + std::strerror(errno) + ")");
}

}  // namespace qdiskset
