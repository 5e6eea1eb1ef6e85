// SPDX-License-Identifier: GPL-2.0-or-later
// Swapping floppies for the front ends and the run script.
#include <cctype>
#include <memory>
#include <vector>

#include "messages/messages.h"
#include "pc/dos/drive_table.h"
#include "pc/drives.h"

namespace pc {
namespace {

Drive* floppy(char letter) {
  int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (index < 0 || index > 1) return nullptr;
  Drive& d = drive_table().drive(index);
  return d.kind == DriveKind::kFloppy ? &d : nullptr;
}

// A fresh disk is seen from its root; the one taken out forgets what it read.
void put_in(Drive* d, int index) {
  if (auto out = d->medium()) out->taken_out();
  d->inserted = index;
  d->current_dir.clear();
}

}  // namespace

std::string configure_drives(const MachineOptions& options) {
  return drive_table().configure(options);
}

bool eject_floppy(char drive) {
  Drive* d = floppy(drive);
  if (!d) return false;
  put_in(d, -1);
  return true;
}

bool insert_floppy(char drive, int medium) {
  Drive* d = floppy(drive);
  if (!d || medium < 1 || medium > static_cast<int>(d->media.size())) return false;
  put_in(d, medium - 1);
  return true;
}

bool next_floppy(char drive) {
  Drive* d = floppy(drive);
  if (!d || d->media.empty()) return false;
  put_in(d, (d->inserted + 1) % static_cast<int>(d->media.size()));
  return true;
}

std::string add_floppy(char drive, const std::string& host_path) {
  return add_floppies(drive, {host_path});
}

std::string add_floppies(char drive, const std::vector<std::string>& host_paths) {
  Drive* d = floppy(drive);
  if (!d) return msg::trf("drive %s: is not a floppy drive", {std::string(1, drive)});
  if (host_paths.empty()) return {};
  // A dropped folder is write-protected, as a folder floppy is unless the user says otherwise.
  std::vector<std::filesystem::path> paths(host_paths.begin(), host_paths.end());
  auto opened = open_media(paths, host_paths, HostAccess::kWriteProtected);
  for (std::size_t i = 0; i < opened.size(); ++i)
    if (opened[i].media.empty()) return host_paths[i] + ": " + opened[i].error;
  // All join the list (an archive's disks each); the first goes in.
  int first = static_cast<int>(d->media.size());
  for (auto& o : opened)
    for (auto& m : o.media) {
      d->media.push_back(m.medium);
      d->sources.push_back(m.source);
    }
  put_in(d, first);
  return {};
}

std::string floppy_status() {
  std::string out;
  for (char letter : {'A', 'B'}) {
    Drive* d = floppy(letter);
    if (!d) continue;
    if (!out.empty()) out += "  ";
    out += letter;
    out += ": ";
    if (d->inserted < 0) {
      out += "empty";
      continue;
    }
    std::string source = d->sources[static_cast<std::size_t>(d->inserted)];
    std::size_t slash = source.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < source.size()) source = source.substr(slash + 1);
    out += source + " (disk " + std::to_string(d->inserted + 1) + " of " +
           std::to_string(d->media.size()) + ")";
  }
  return out;
}

}  // namespace pc
