// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the values of --floppy, --floppy-type, --hd (with free=) and --sound-card, one
// a line: the drives are set up or one line says what is wrong; nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_machine.h"
#include "pc/drives.h"
#include "pc/machine.h"
#include "pc/options.h"
#include "pc/sbk/blaster.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Relative paths are taken from the scratch directory, which holds a drive's folder and an
  // image file to be found.
  static bool made = [] {
    fuzz::put_file("disk1.img", std::vector<std::uint8_t>(512, 0));
    std::filesystem::create_directories(fuzz::start_dir() / "hd");
    return true;
  }();
  (void)made;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  pc::MachineOptions o;
  o.start_dir = fuzz::start_dir().string();
  o.invocation_dir = o.start_dir;
  std::string sound_card;
  for (int field = 0; !text.empty(); ++field) {
    std::size_t nl = text.find('\n');
    std::string value(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    switch (field % 4) {
      case 0:
        o.floppies.push_back(value);
        break;
      case 1:
        o.floppy_types.push_back(value);
        break;
      case 2:
        o.hard_disks.push_back(value);
        break;
      default:
        sound_card = value;
    }
  }
  pc::reset_machine();
  std::string err = pc::configure_drives(o);
  if (err.find('\n') != std::string::npos) __builtin_trap();  // one line
  pc::sbk::SoundCard card;
  std::string why;
  if (!pc::sbk::parse_sound_card(sound_card, &card, &why) && why.empty()) __builtin_trap();
  return 0;
}
