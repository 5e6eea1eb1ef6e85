// SPDX-License-Identifier: GPL-2.0-or-later
// Current drive and directory, make directory: 0Eh, 19h, 39h, 3Bh and their run-time calls.
#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/dos/critical.h"
#include "pc/dos/drive_table.h"

namespace dos {

// A number with no drive behind it leaves the current drive as it was, and no error comes back.
void select_disk(std::uint8_t drive) {
  if (pc::drive_table().exists(drive)) pc::drive_table().set_current(drive);
}

std::uint8_t current_disk() {
  return static_cast<std::uint8_t>(pc::drive_table().current());
}

int getdisk() {
  return pc::drive_table().current();
}

// The range test comes before the narrowing cast, since 256 would otherwise turn into 0 and select
// A:.
int setdisk(int drive) {
  if (drive >= 0 && drive < 26) select_disk(static_cast<std::uint8_t>(drive));
  return 26;  // LASTDRIVE=Z
}

int chdir(const char* path) {
  pc::ResolvedPath r = pc::resolve_path(path);
  if (r.error) return -1;
  pc::DirEntry entry;
  std::uint16_t e = pc::run_guarded(r.drive, false, [&] {
    // The medium is looked up inside the lambda, so a retry from the critical-error handler sees a
    // disk inserted meanwhile.
    auto m = pc::drive_table().drive(r.drive).medium();
    return m ? m->stat(r.path, &entry) : std::uint16_t{kDriveNotReady};
  });
  if (e || !(entry.attributes & FA_DIREC)) return -1;
  // Only this drive's directory changes: chdir("A:\\X") while on Z: leaves Z: current.
  pc::drive_table().drive(r.drive).current_dir = r.path;
  return 0;
}

int mkdir(const char* path) {
  pc::ResolvedPath r = pc::resolve_path(path);
  if (r.error) return -1;
  std::uint16_t e = pc::run_guarded(r.drive, true, [&] {
    auto m = pc::drive_table().drive(r.drive).medium();
    return m ? m->make_directory(r.path) : std::uint16_t{kDriveNotReady};
  });
  return e ? -1 : 0;
}

}  // namespace dos
