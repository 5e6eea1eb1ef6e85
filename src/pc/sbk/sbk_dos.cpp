// SPDX-License-Identifier: GPL-2.0-or-later
// The library's file wrappers: DOS handle calls, read-only.
#include "pc/dos.h"
#include "pc/sbk/ctmidi.h"

namespace dos {

int sbkDosOpen(const char* name) {
  Result r = open_file(name, 0);  // read access
  return r.carry ? -1 : r.ax;
}

std::uint16_t sbkDosRead(int handle, void* buffer, std::uint16_t count, std::uint16_t* read) {
  Result r = read_handle(static_cast<std::uint16_t>(handle), buffer, count);
  if (r.carry) {
    if (read) *read = 0;
    return r.ax ? r.ax : static_cast<std::uint16_t>(kGeneralFailure);
  }
  if (read) *read = r.ax;
  return 0;
}

void sbkDosClose(int handle) {
  close_handle(static_cast<std::uint16_t>(handle));
}

}  // namespace dos
