// SPDX-License-Identifier: GPL-2.0-or-later
// The library's file wrappers: DOS handle calls, read-only.
#include <map>
#include <string>

#include "pc/dos.h"
#include "pc/sbk/ctmidi.h"
#include "pc/sbk/midi_driver.h"

namespace dos {
namespace {

// The names the open handles were opened by: a driver image remembers the file it came from.
std::map<int, std::string>& handle_names() {
  static std::map<int, std::string> names;
  return names;
}

}  // namespace

int sbkDosOpen(const char* name) {
  Result r = open_file(name, 0);  // read access
  if (r.carry) return -1;
  handle_names()[r.ax] = name ? name : "";
  return r.ax;
}

std::uint16_t sbkDosRead(int handle, void* buffer, std::uint16_t count, std::uint16_t* read) {
  Result r = read_handle(static_cast<std::uint16_t>(handle), buffer, count);
  if (r.carry) {
    if (read) *read = 0;
    return r.ax ? r.ax : static_cast<std::uint16_t>(kGeneralFailure);
  }
  if (read) *read = r.ax;
  if (auto it = handle_names().find(handle); it != handle_names().end())
    pc::sbk::midi_driver().note_file_read(buffer, it->second);
  return 0;
}

void sbkDosClose(int handle) {
  handle_names().erase(handle);
  close_handle(static_cast<std::uint16_t>(handle));
}

}  // namespace dos
