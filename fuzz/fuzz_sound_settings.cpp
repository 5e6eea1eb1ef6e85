// The settings readers on any bytes: config.ini as the setup dialogue reads it (check1 and
// ReadSet's row searches), and the BLASTER and --sound-card parsers of the library.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/sbk/blaster.h"
#include "sound/settings.h"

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
