// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the installed game's config.ini, read back on the host to set DOSBox's card:
// the card is one DOSBox knows and fully set, or none with a one-line reason; reading the file
// from a folder gives what reading its text does; the [sblaster] section says that card.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_machine.h"
#include "host/game/dosbox_config.h"
#include "host/game/game_sound.h"

namespace {

bool same(const pc::sbk::BlasterSettings& a, const pc::sbk::BlasterSettings& b) {
  return a.port == b.port && a.irq == b.irq && a.dma == b.dma && a.high_dma == b.high_dma &&
         a.midi_port == b.midi_port && a.type == b.type;
}

bool same(const host::game::GameSound& a, const host::game::GameSound& b) {
  return a.sbtype == b.sbtype && a.blaster == b.blaster && a.problem == b.problem &&
         same(a.settings, b.settings);
}

void check(const host::game::GameSound& s) {
  const std::string& t = s.sbtype;
  if (t != "none" && t != "sb2" && t != "sbpro1" && t != "sbpro2" && t != "sb16") __builtin_trap();
  if (s.problem.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (t == "none") {
    if (!s.blaster.empty()) __builtin_trap();
    return;
  }
  if (!s.problem.empty() || !s.settings.port || !s.settings.irq || !s.settings.dma)
    __builtin_trap();
  // The BLASTER text kept is the one the settings came from.
  pc::sbk::BlasterSettings again;
  std::string why;
  if (!pc::sbk::parse_blaster(s.blaster, &again, &why) || !same(again, s.settings))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  host::game::GameSound sound = host::game::game_sound_from_text(text);
  check(sound);

  fuzz::put_file("config.ini", data, size);
  host::game::GameSound read = host::game::game_sound_of_folder(fuzz::start_dir().string());
  check(read);
  const std::string file = (fuzz::start_dir() / "config.ini").string() + ": ";
  if (size > 4096) {
    if (read.problem != file + "is too long for a settings file") __builtin_trap();
  } else {
    host::game::GameSound named = sound;
    if (!named.problem.empty()) named.problem = file + named.problem;
    if (!same(read, named)) __builtin_trap();
  }

  host::game::DosboxGame game{"/games/c", "\\QEL", "QEL1.EXE", "/games/capture", "/games", sound};
  std::string why;
  std::string conf = host::game::dosbox_config(game, &why);
  std::string section = "[sblaster]\nsbtype=" + sound.sbtype + "\n";
  if (sound.sbtype != "none")
    section += "oplmode=" + sound.oplmode + "\nsbbase=";
  else
    section += "\n[autoexec]";
  if (conf.find(section) == std::string::npos) __builtin_trap();
  return 0;
}
