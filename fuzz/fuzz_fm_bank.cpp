// SPDX-License-Identifier: GPL-2.0-or-later
// FM banks on any bytes (GENMIDI, WAD, WOPL), and a bank that reads played on every chip set:
// whatever its patches hold, the synthesizer's notes stay within the chips.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/sbk/fm/fm_bank.h"
#include "pc/sbk/fm/fm_synthesizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bank = std::make_shared<pc::sbk::FmBank>();
  std::string error;
  if (!pc::sbk::read_fm_bank(data, size, bank.get(), &error)) {
    if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  std::vector<float> out(2 * 64);
  for (auto set :
       {pc::sbk::FmChipSet::kOneOpl2, pc::sbk::FmChipSet::kTwoOpl2, pc::sbk::FmChipSet::kOpl3}) {
    pc::sbk::FmSynthesizer synth(set, bank);
    // Notes on a few programs and percussion keys, bent both ways, taken over and released.
    for (int i = 0; i < 24; ++i) {
      auto ch = static_cast<std::uint8_t>(i % 3 == 2 ? 9 : i % 3);
      synth.send(static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(i * 37 % 128), 0);
      synth.send(static_cast<std::uint8_t>(0xB0 | ch), 10, static_cast<std::uint8_t>(i * 53 % 128));
      synth.send(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(i * 29 % 128),
                 100);
      synth.send(static_cast<std::uint8_t>(0xE0 | ch), 0,
                 static_cast<std::uint8_t>(i % 2 ? 0 : 127));
      if (i % 4 == 3)
        synth.send(static_cast<std::uint8_t>(0x80 | ch),
                   static_cast<std::uint8_t>((i - 3) * 29 % 128), 0);
    }
    out.assign(out.size(), 0.0f);
    synth.render(out.data(), 64);
    for (float v : out)
      if (!std::isfinite(v) || std::fabs(v) > 16) __builtin_trap();
  }
  return 0;
}
