// SPDX-License-Identifier: GPL-2.0-or-later
// The setup's free room on the hard disks, in the words of the command line.
#include "host/install_room.h"

#include <cctype>
#include <cstdint>

#include "pc/dos.h"
#include "texts/install_pickers.h"

namespace host {
namespace {

bool no_room_said = false;

// The free MB the setup sees on the drive (1 = A), counted as it counts them.
int free_mb(int drive) {
  dos::DiskFree f = dos::get_disk_free(static_cast<std::uint8_t>(drive));
  if (f.sectors_per_cluster == 0xFFFF) return -1;
  std::uint32_t bytes =
      static_cast<std::uint32_t>(f.available_clusters) * f.sectors_per_cluster * f.bytes_per_sector;
  return static_cast<int>(bytes >> 20);
}

}  // namespace

std::vector<std::string> install_room_notes(const pc::MachineOptions& o) {
  std::vector<std::string> notes;
  for (const auto& given : o.hard_disks) {
    if (given.size() < 2 || given[1] != '=') continue;
    int letter = std::toupper(static_cast<unsigned char>(given[0]));
    int mb = free_mb(letter - 'A' + 1);
    if (mb < 0 || mb >= kInstallRoomMb) continue;
    notes.push_back("--hd " + given + ": " + std::to_string(mb) +
                    " MB free, and the setup installs only onto a disk with " +
                    std::to_string(kInstallRoomMb) +
                    " MB free or more (free=" + std::to_string(kInstallRoomMb) + "M)");
  }
  return notes;
}

void note_install_room_text(const std::string& bytes) {
  if (bytes == AllTooSmall) no_room_said = true;
}

void reset_install_room() {
  no_room_said = false;
}

std::string install_room_line() {
  if (!no_room_said) return {};
  return "the setup found no hard disk with room to install to (硬碟容量都不夠): give one with "
         "--hd C=DIR, with " +
         std::to_string(kInstallRoomMb) + " MB free or more";
}

}  // namespace host
