// SPDX-License-Identifier: GPL-2.0-or-later
// Media changes through the drive table, with a message when the drive cannot do it.
#include "host/media_control.h"

#include "messages/messages.h"
#include "pc/drives.h"

namespace host {

// Hands medium changes to the drive table and keeps no state of its own. The table answers only
// yes or no, so a refusal is worded to cover the possible causes.
std::string eject_medium(char drive) {
  if (pc::eject_floppy(drive)) return {};
  return msg::trf("drive %s: is not a floppy drive", {std::string(1, drive)});
}

std::string insert_medium(char drive, int medium) {
  if (pc::insert_floppy(drive, medium)) return {};
  return msg::trf("drive %s: is not a floppy drive or has no medium %s in its list",
                  {std::string(1, drive), std::to_string(medium)});
}

std::string next_medium(char drive) {
  if (pc::next_floppy(drive)) return {};
  // The status text tells an empty floppy drive from other refusals: for drive A it must contain
  // "A: empty", so this depends on that exact wording.
  if (pc::floppy_status().find(std::string(1, drive) + ": empty") != std::string::npos)
    return msg::trf("no disk to put into %s: drop a disk image or folder here",
                    {std::string(1, drive)});
  return msg::trf("drive %s: is not a floppy drive or has no media", {std::string(1, drive)});
}

std::string floppy_summary() {
  return pc::floppy_status();
}

}  // namespace host
