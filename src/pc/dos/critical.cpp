// SPDX-License-Identifier: GPL-2.0-or-later
// The critical-error hook: _harderr installs the program's handler, _hardresume answers it.
#include "pc/dos/critical.h"

#include "pc/dos.h"
#include "pc/dos/drive_table.h"
#include "pc/machine.h"
#include "pc/speaker.h"

namespace pc {
namespace {

dos::harderr_handler handler = nullptr;
bool in_handler = false;
int awaited_drive = -1;
unsigned signals_answered = 0;  // the attention signals sounded before the last floppy answer
int asked_disk = 0;             // from the last catalogue looked for on a floppy

// _hardresume leaves the handler by unwinding to the failing operation.
struct HardResume {
  int answer;
};

// The device error code (DI) of int 24h for each kind of failure.
int error_code_of(std::uint16_t dos_error) {
  switch (dos_error) {
    case dos::kWriteProtected:
      return 0x00;
    case dos::kDriveNotReady:
      return 0x02;
    default:
      return 0x0C;  // general failure
  }
}

MachinePart critical_part("critical errors", [] { reset_critical_errors(); });

// A floppy that answers "no such file" holds the wrong disk, as far as the user can tell.
void note_floppy_answer(int drive, std::uint16_t e) {
  if (drive < 0 || drive > 1 || drive_table().drive(drive).kind != DriveKind::kFloppy) return;
  signals_answered = speaker().attention_signals();
  constexpr std::uint16_t kNoMoreFiles = 18;
  if (e == dos::kFileNotFound || e == dos::kPathNotFound || e == kNoMoreFiles || is_critical(e))
    awaited_drive = drive;
  else if (e == 0 && awaited_drive == drive)
    awaited_drive = -1;
}

}  // namespace

bool is_critical(std::uint16_t e) {
  return e == dos::kWriteProtected || e == dos::kDriveNotReady || e == dos::kGeneralFailure;
}

void note_file_request(int drive, const std::vector<std::string>& path) {
  if (drive < 0 || drive > 1 || drive_table().drive(drive).kind != DriveKind::kFloppy) return;
  if (path.size() != 1) return;
  const std::string& n = path[0];
  if (n.size() == 9 && n.compare(0, 4, "DISK") == 0 && n[4] >= '0' && n[4] <= '8' &&
      n.compare(5, 4, ".INF") == 0)
    asked_disk = n[4] - '0' + 1;
}

void reset_critical_errors() {
  asked_disk = 0;
  handler = nullptr;
  in_handler = false;
  awaited_drive = -1;
  signals_answered = 0;
}

DiskWait disk_wait() {
  if (awaited_drive >= 0) return {awaited_drive, in_handler, false, asked_disk};
  if (speaker().attention_signals() > signals_answered) {
    for (int d = 0; d < 2; ++d)
      if (drive_table().drive(d).kind == DriveKind::kFloppy) return {d, false, true, 0};
  }
  return {};
}

std::uint16_t run_guarded(int drive, bool writing, const std::function<std::uint16_t()>& op) {
  for (;;) {
    std::uint16_t e = op();
    if (!in_handler) note_floppy_answer(drive, e);
    if (!is_critical(e) || handler == nullptr || in_handler) return e;
    // AH bit 0: a write; bit 7 clear: a disk error. AL: the drive, 0 = A.
    int ax = ((writing ? 0x01 : 0x00) << 8) | (drive & 0xFF);
    int answer;
    in_handler = true;
    try {
      answer = handler(error_code_of(e), ax, 0, 0);
    } catch (const HardResume& r) {
      answer = r.answer;
    } catch (...) {
      in_handler = false;
      throw;
    }
    in_handler = false;
    if (answer == dos::_HARDERR_RETRY) continue;
    if (answer == dos::_HARDERR_ABORT) throw ProgramExit{3, {}};
    return e;  // ignore and fail: the operation fails with its error
  }
}

}  // namespace pc

namespace dos {

void _harderr(harderr_handler h) {
  pc::handler = h;
}

void _hardresume(int answer) {
  if (!pc::in_handler) throw pc::ProgramExit{2, "_hardresume outside the critical-error handler"};
  throw pc::HardResume{answer};
}

}  // namespace dos
