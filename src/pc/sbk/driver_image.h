// SPDX-License-Identifier: GPL-2.0-or-later
// Our MIDI driver files: a small header naming the driver's version and the card it drives.
// Any other file is an opaque driver image that the library plays the same way.
//
//   offset  size  field
//   0       8     magic "QSBKDRV" and 1Ah
//   8       2     driver version, little-endian (0x0102 is version 1.02)
//   10      1     card model: 1 Sound Blaster 2.0, 2 Pro, 3 Pro 2, 4 16
//   11      1     0
//   12      2     length of the whole image, little-endian
//   14      ...   description, zero-terminated
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/sbk/blaster.h"

namespace pc::sbk {

inline constexpr std::size_t kDriverHeaderBytes = 14;
inline constexpr char kDriverMagic[8] = {'Q', 'S', 'B', 'K', 'D', 'R', 'V', '\x1A'};
inline constexpr std::uint16_t kOpaqueDriverVersion = 0x0100;

struct DriverInfo {
  bool ours = false;
  std::uint16_t version = kOpaqueDriverVersion;
  std::optional<CardModel> model;  // none for an opaque image: it drives any card
  std::string description;
};

// Reads the header of an image of which `available` bytes can be seen.
DriverInfo inspect_driver(const std::uint8_t* image, std::size_t available);

// The card a driver file is for by its DOS name, path and case aside: CTMIDI2.DRV the Sound
// Blaster 2.0, CTMIDIP.DRV the Pro, CTMIDIP2.DRV the Pro 2, CTMIDI16.DRV the 16. None for
// any other name.
std::optional<CardModel> card_of_driver_name(std::string_view dos_name);

std::vector<std::uint8_t> make_driver_image(std::uint16_t version, CardModel model,
                                            std::string_view description);

}  // namespace pc::sbk
