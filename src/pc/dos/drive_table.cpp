// SPDX-License-Identifier: GPL-2.0-or-later
// The drive table, filled from the command line's --floppy, --floppy-type, --hd and --start.
#include "pc/dos/drive_table.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "messages/messages.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/media/fat_image.h"
#include "pc/media/host_directory.h"
#ifndef __EMSCRIPTEN__  // the page unpacks archives itself
#include "images/disk_list.h"
#endif

namespace fs = std::filesystem;

namespace pc {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 7Fh can be.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "A=rest": the drive index and rest, or -1.
int split_letter(const std::string& text, std::string* rest) {
  // "b=x.img" gives 1 and "x.img". The rest may be empty, as in "A=", so callers check it
  // themselves; it is left untouched when the answer is -1.
  if (text.size() < 2 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
    return -1;
  *rest = text.substr(2);
  return std::toupper(static_cast<unsigned char>(text[0])) - 'A';
}

// A relative path is taken from the invocation directory, so the process's own current directory
// counts only when that option is empty. Absolute paths pass unchanged.
fs::path host_path_of(const std::string& given, const MachineOptions& options) {
  fs::path p(given);
  if (p.is_relative() && !options.invocation_dir.empty()) p = fs::path(options.invocation_dir) / p;
  return p;
}

// Plain numbers are megabytes; B, K, M and G suffixes give bytes, KiB, MiB and GiB.
// Sizes beyond an exbibyte are refused in every unit, so that none can wrap round.
constexpr std::uint64_t kMaxSizeBytes = 1ull << 60;

// Writes *bytes only on success. "6M" gives 6 * 1048576 = 6291456, and "500" without a unit gives
// 500 MiB.
bool parse_size(const std::string& text, std::uint64_t* bytes) {
  std::size_t i = 0;
  std::uint64_t value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Testing before the multiplication keeps it in range: from at most 2^60, ten times the value
    // plus a digit is about 1.15e19, still below 2^64.
    if (value > kMaxSizeBytes) return false;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  if (i == 0) return false;
  std::string unit = lower(text.substr(i));
  std::uint64_t scale = 0;
  if (unit.empty() || unit == "m" || unit == "mb") scale = 1ull << 20;
  if (unit == "b") scale = 1;
  if (unit == "k" || unit == "kb") scale = 1ull << 10;
  if (unit == "g" || unit == "gb") scale = 1ull << 30;
  // An unknown unit has left scale at 0. Dividing the limit instead of multiplying the value keeps
  // the test itself from overflowing: for megabytes, values up to 2^40 pass.
  if (scale == 0 || value > kMaxSizeBytes / scale) return false;
  *bytes = value * scale;
  return true;
}

}  // namespace

// On failure the answer is nullptr and *error holds the reason. A folder is served directly with
// the given access; a regular file is taken to be a raw image, so encoded images and archives must
// be dealt with before, as open_media does.
std::shared_ptr<Medium> open_medium(const fs::path& p, HostAccess access, std::string* error) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  if (ec || !fs::exists(st)) {
    *error = msg::tr("no such file or directory");
    return nullptr;
  }
  if (fs::is_directory(st)) return std::make_shared<HostDirectory>(p, std::nullopt, access);
  if (!fs::is_regular_file(st)) {
    *error = msg::tr("neither a directory nor a disk image");
    return nullptr;
  }
  return open_fat_image(p, error);
}

// The answer runs parallel to paths: out[i] belongs to paths[i] and given[i], so both lists must
// have the same length. The first pass decodes images and archives, the second opens what is left
// through open_medium.
std::vector<SourceMedia> open_media(const std::vector<fs::path>& paths,
                                    const std::vector<std::string>& given, HostAccess access) {
  std::vector<SourceMedia> out(paths.size());
#ifndef __EMSCRIPTEN__
  // Encoded images and archives are read first and decoded all together.
  std::vector<images::DiskFile> files;
  // encoded[k] is the index in paths of files[k]. For a folder followed by an archive, files has
  // one entry and encoded is {1}. Files that could not be read enter neither list, which keeps the
  // two in step.
  std::vector<std::size_t> encoded;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::error_code ec;
    images::Format f = fs::is_regular_file(paths[i], ec) ? images::format_of_file(paths[i])
                                                         : images::Format::kUnknown;
    if (!images::is_encoded_floppy(f) && !images::is_archive(f)) continue;
    images::DiskFile file;
    if (!images::read_disk_file(paths[i], &file)) {
      out[i].error = file.error;
      continue;
    }
    files.push_back(std::move(file));
    encoded.push_back(i);
  }
  images::disks_of_files(&files);
  for (std::size_t k = 0; k < files.size(); ++k) {
    SourceMedia& m = out[encoded[k]];
    if (!files[k].ok) m.error = files[k].error;
    for (auto& d : files[k].disks)
      m.media.push_back(
          {make_fat_image(std::move(d.bytes), images::disk_source(paths[encoded[k]].string(), d)),
           images::disk_source(given[encoded[k]], d)});
  }
#endif
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Sources that already have disks or a reason for failure are left alone; otherwise an archive
    // that failed to decode would be tried again as a raw image and its error overwritten.
    if (!out[i].media.empty() || !out[i].error.empty()) continue;
    auto medium = open_medium(paths[i], access, &out[i].error);
    if (medium) out[i].media.push_back({medium, given[i]});
  }
  return out;
}

// Leaves only Z:, a read-only view of the host's current directory. If that directory cannot be
// found, Z: still exists but is empty, so the current drive is an existing one either way.
void DriveTable::reset() {
  for (auto& d : drives_) d = Drive{};
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  Drive& z = drives_[kStartDrive];
  z.kind = DriveKind::kRedirected;
  if (!ec) {
    z.media.push_back(std::make_shared<HostDirectory>(here, std::nullopt, HostAccess::kReadOnly));
    z.sources.push_back(here.string());
    z.inserted = 0;
  }
  current_ = kStartDrive;
}

int DriveTable::floppy_count() const {
  int n = 0;
  for (int i = 0; i < 26; ++i)
    if (drives_[static_cast<std::size_t>(i)].kind == DriveKind::kFloppy) ++n;
  return n;
}

// Returns an empty string on success, otherwise the message for the user; the table then keeps
// whatever was filled in before the error. The order matters: write access must be known before
// the floppies are opened, and the rule that B: implies A: needs both floppy options done.
std::string DriveTable::configure(const MachineOptions& options) {
  reset();
  // Folders in a floppy drive are write-protected, as the images are, unless asked for.
  bool writable[2] = {false, false};
  for (const auto& given : options.writable_floppies) {
    // Accepts "A" or "a:". Anything of another shape becomes -1, and other characters fall outside
    // 0 and 1, so one test refuses them all.
    int letter = given.size() == 1 || (given.size() == 2 && given[1] == ':')
                     ? std::toupper(static_cast<unsigned char>(given[0])) - 'A'
                     : -1;
    if (letter != 0 && letter != 1)
      return msg::trf("--writable-floppy %s: the drive must be A or B", {given});
    writable[letter] = true;
  }
  for (const auto& given : options.floppies) {
    std::string rest;
    int letter = split_letter(given, &rest);
    if (letter != 0 && letter != 1)
      return msg::trf("--floppy %s: the drive must be A or B", {given});
    Drive& d = drives_[static_cast<std::size_t>(letter)];
    // A non-empty list marks a drive already given, since every source accepted below adds at
    // least one medium.
    if (!d.media.empty()) return msg::trf("--floppy %s: drive given twice", {given});
    std::vector<std::string> sources;
    std::vector<fs::path> paths;
    std::size_t start = 0;
    // The comparison includes the end of the text so that an empty list or a trailing comma is
    // noticed: in "x.img," the last start equals the length, the name is empty and the option is
    // refused.
    while (start <= rest.size()) {
      std::size_t comma = rest.find(',', start);
      std::string source =
          rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (source.empty()) return msg::trf("--floppy %s: an empty medium name", {given});
      sources.push_back(source);
      paths.push_back(host_path_of(source, options));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    auto access = writable[letter] ? HostAccess::kWritable : HostAccess::kWriteProtected;
    std::vector<SourceMedia> opened = open_media(paths, sources, access);
    for (std::size_t i = 0; i < opened.size(); ++i) {
      if (opened[i].media.empty())
        return "--floppy " + given + ": " + sources[i] + ": " + opened[i].error;
      // Media and sources grow together, so one index serves both. An archive of three disks
      // followed by a folder fills 0 to 2 and then 3, and the drive starts with medium 0.
      for (auto& m : opened[i].media) {
        d.media.push_back(m.medium);
        d.sources.push_back(m.source);
      }
    }
    d.kind = DriveKind::kFloppy;
    d.inserted = 0;
  }
  for (const auto& given : options.floppy_types) {
    std::string rest;
    int letter = split_letter(given, &rest);
    if (letter != 0 && letter != 1)
      return msg::trf("--floppy-type %s: the drive must be A or B", {given});
    std::string t = lower(rest);
    Drive& d = drives_[static_cast<std::size_t>(letter)];
    if (t == "1.44m")
      d.floppy_type = FloppyType::k1440K;
    else if (t == "1.2m")
      d.floppy_type = FloppyType::k1200K;
    else if (t == "720k")
      d.floppy_type = FloppyType::k720K;
    else if (t == "360k")
      d.floppy_type = FloppyType::k360K;
    else
      return msg::trf("--floppy-type %s: the type must be 1.44M, 1.2M, 720K or 360K", {given});
    // A type alone is enough to make the drive exist; without --floppy it has no medium and
    // inserted stays -1.
    d.kind = DriveKind::kFloppy;
  }
  // A PC with a drive B: has a drive A:, empty when nothing was given for it.
  if (drives_[1].kind == DriveKind::kFloppy) drives_[0].kind = DriveKind::kFloppy;

  for (const auto& given : options.hard_disks) {
    std::string rest;
    int letter = split_letter(given, &rest);
    if (letter < 2 || letter > 24)
      return msg::trf("--hd %s: the drive must be one of C to Y", {given});
    Drive& d = drives_[static_cast<std::size_t>(letter)];
    if (d.kind != DriveKind::kNone) return msg::trf("--hd %s: drive given twice", {given});
    std::optional<std::uint64_t> free_bytes;
    // Searching a lowercased copy works because its positions match those in rest. The last
    // ",free=" counts: in "games,free=6M" it is at 5, the size starts at 5 + 6 = 11, and rest is
    // cut back to "games".
    std::size_t at = lower(rest).rfind(",free=");
    if (at != std::string::npos) {
      std::uint64_t bytes = 0;
      if (!parse_size(rest.substr(at + 6), &bytes))
        return msg::trf("--hd %s: free= takes a size such as 500, 6M, 6291455B, 2G", {given});
      free_bytes = bytes;
      rest.resize(at);
    }
    std::error_code ec;
    fs::path dir = host_path_of(rest, options);
    // The test for an empty name is needed because host_path_of would turn it into the invocation
    // directory, which would pass as a valid folder.
    if (rest.empty() || !fs::is_directory(dir, ec))
      return msg::trf("--hd %s: directory not found", {given});
    d.kind = DriveKind::kFixed;
    d.media.push_back(std::make_shared<HostDirectory>(dir, free_bytes));
    d.sources.push_back(rest);
    d.inserted = 0;
  }

  // An explicit start directory wins over the invocation directory. With neither, Z: keeps what
  // reset gave it.
  std::string start = options.start_dir.empty() ? options.invocation_dir : options.start_dir;
  if (!start.empty()) {
    std::error_code ec;
    fs::path dir = host_path_of(start, options);
    if (!fs::is_directory(dir, ec)) return msg::trf("--start %s: directory not found", {start});
    Drive& z = drives_[kStartDrive];
    // assign replaces the medium from reset instead of adding a second one.
    z.media.assign(1, std::make_shared<HostDirectory>(dir, std::nullopt, HostAccess::kReadOnly));
    z.sources.assign(1, start);
    z.inserted = 0;
  }
  current_ = kStartDrive;
  return {};
}

// The table is built on first use, so static objects such as drives_part can reach it whatever the
// order of initialisation.
DriveTable& drive_table() {
  static DriveTable table;
  return table;
}

namespace {
MachinePart drives_part(
    "drives", [] { drive_table().reset(); },
    [](const MachineOptions& o) { return drive_table().configure(o); });
}  // namespace

// With GAMES as the current directory of C:, "C:..\QEL\A.TXT" starts from GAMES, drops it and ends
// as drive 2 with QEL and A.TXT. A null path counts as empty and is not found. When error is set,
// path may be only partly filled.
ResolvedPath resolve_path(const char* dos_path, bool wildcards) {
  ResolvedPath r;
  std::string_view text = dos_path ? dos_path : "";
  DriveTable& table = drive_table();
  r.drive = table.current();
  if (text.size() >= 2 && text[1] == ':') {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (c < 'A' || c > 'Z') {
      r.error = 3;
      return r;
    }
    r.drive = c - 'A';
    text.remove_prefix(2);
  }
  if (!table.exists(r.drive)) {
    r.error = 3;
    return r;
  }
  if (text.empty()) {
    r.error = 3;
    return r;
  }
  auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  if (is_sep(text.front())) {
    text.remove_prefix(1);
  } else {
    // Each drive has its own current directory, so "C:X" is relative to that of C: even when
    // another drive is current.
    r.path = table.drive(r.drive).current_dir;
  }
  std::size_t chars = 0;
  while (!text.empty()) {
    // A Big5 trail byte 5Ch is part of its character, not a separator.
    std::size_t n = 0;
    while (n < text.size() && !is_sep(text[n])) n += fat::name_char_bytes(text, n);
    std::string_view part = text.substr(0, n);
    bool separated = n < text.size();
    text.remove_prefix(separated ? n + 1 : n);
    // Judged after the separator is removed, so in "\QEL\" QEL is the last component. This decides
    // whether wildcards are allowed and which error a bad name gives.
    bool last = text.empty();
    if (last) r.ends_in_separator = separated;
    // Empty parts come from doubled separators and add nothing to the path.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (r.path.empty()) {  // the root has no parent
        r.error = dos::kPathNotFound;
        return r;
      }
      r.path.pop_back();
      continue;
    }
    auto name = fat::normalize_component(part, wildcards && last);
    if (!name) {
      r.error = last ? dos::kFileNotFound : dos::kPathNotFound;
      return r;
    }
    if (fat::is_device_name(*name)) {  // taken by a device, never a file or a directory
      r.error = last ? dos::kAccessDenied : dos::kPathNotFound;
      return r;
    }
    r.path.push_back(*name);
  }
  // One is added per component for its separator: "\QEL\A.TXT" counts 4 + 6 = 10. The limit is
  // applied to the finished path, with the current directory included and ".." already resolved,
  // so 64 passes and 65 does not.
  for (const auto& c : r.path) chars += c.size() + 1;
  if (chars > kMaxPathChars) r.error = 3;
  return r;
}

ResolvedPath resolve_file_path(const char* dos_path) {
  ResolvedPath r = resolve_path(dos_path);
  // DOS drops nothing from a name: "A.\" is not the file A but a folder A. and no name.
  if (!r.error && r.ends_in_separator) r.error = dos::kPathNotFound;
  return r;
}

}  // namespace pc
