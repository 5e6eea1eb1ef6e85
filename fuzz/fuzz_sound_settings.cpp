// SPDX-License-Identifier: GPL-2.0-or-later
// The settings readers on any bytes: config.ini as the setup dialogue reads it (check1's key
// search, and ReadSet's row searches over the file read through DOS), and the BLASTER and
// --sound-card parsers of the library.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_machine.h"
#include "pc/sbk/blaster.h"
#include "sound/settings.h"

namespace {

// A selection is row numbers of the setup's tables: ReadSet either leaves it or sets rows.
bool selection_in_tables() {
  return CardNum >= 1 && CardNum <= 5 && PortNum >= 1 && PortNum <= 2 && PortNum16 >= 1 &&
         PortNum16 <= 4 && IntNum >= 1 && IntNum <= 5 && DMANum >= 1 && DMANum <= 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  int length = static_cast<int>(size > kSettingsBytes ? kSettingsBytes : size);
  // Guard bytes after each value buffer: check1 must stop inside its 60 bytes.
  struct Guarded {
    char value[kValueBytes];
    char guard[8];
  } g;
  for (const char* key : {"SOUND=", "DRIVE="}) {
    std::memset(&g, 0x5A, sizeof g);
    if (check1(text, length, key, g.value) == 0 &&
        std::memchr(g.value, 0, sizeof g.value) == nullptr)
      __builtin_trap();
    for (char b : g.guard)
      if (b != 0x5A) __builtin_trap();
  }

  static bool started = (fuzz::start_machine(), true);
  (void)started;
  fuzz::put_file("config.ini", data, size);
  CardNum = PortNum = PortNum16 = IntNum = DMANum = 1;
  if (dos::FILE* f = dos::fopen("config.ini", "rb")) {
    ReadSet(f);
    dos::fclose(f);
    if (!selection_in_tables()) __builtin_trap();
  }

  std::string_view view(text, size);
  pc::sbk::BlasterSettings settings;
  std::string error;
  if (pc::sbk::parse_blaster(view, &settings, &error) &&
      (!settings.port || !settings.irq || !settings.dma))
    __builtin_trap();
  pc::sbk::SoundCard card;
  if (pc::sbk::parse_sound_card(view, &card, &error)) pc::sbk::card_accepts(card, settings, &error);
  return 0;
}
