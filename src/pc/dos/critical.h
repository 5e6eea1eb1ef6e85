// SPDX-License-Identifier: GPL-2.0-or-later
// Routing of drive and media errors to the critical-error hook, with retry and abort.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc {

// The errors a medium answers that go to the hook instead of to the caller.
bool is_critical(std::uint16_t dos_error);

// Runs op (which answers 0 or a DOS error) until it answers something that is not critical,
// or the handler gives up. Abort ends the program with status 3; without a handler, or
// inside it, the operation fails with the DOS error itself.
std::uint16_t run_guarded(int drive, bool writing, const std::function<std::uint16_t()>& op);

// What the front ends may show about a floppy the program is waiting for: the floppy drive
// whose last answer was no disk, a drive error or a missing file (the wrong disk), until the
// drive next answers a request; and whether the critical-error handler is running for it.
// Also, before the drive has been asked at all: the program has sounded its attention signal
// and no floppy has answered since (it prompts for a disk); the drive is then the first
// floppy drive.
struct DiskWait {
  int drive = -1;  // 0 = A; -1: the program waits for no disk
  bool error_dialogue = false;
  bool asked = false;  // the attention signal, not an answer of the drive
  int disk = 0;        // the disk asked for, 1..9, from the catalogue sought; 0 unknown
};
DiskWait disk_wait();

// Notes a file looked for on a drive: an install disk's catalogue, DISKn.INF in a floppy's
// root, names disk n + 1 as the one the program asks for.
void note_file_request(int drive, const std::vector<std::string>& path);

// Forgets the installed handler (machine reset).
void reset_critical_errors();

}  // namespace pc
