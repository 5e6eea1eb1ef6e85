// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and writing the header of our MIDI driver files.
#include "pc/sbk/driver_image.h"

#include <cstring>

namespace pc::sbk {

// Recognizes and builds driver files of one layout: a magic, then version, model, a zero byte and
// the total length, with zero-ended text after the header. inspect_driver fills in its result only
// once magic, model and length have all passed; otherwise the caller gets a default DriverInfo.
// make_driver_image writes the same layout, so the two must change together.
DriverInfo inspect_driver(const std::uint8_t* image, std::size_t available) {
  DriverInfo info;
  if (!image || available < kDriverHeaderBytes ||
      std::memcmp(image, kDriverMagic, sizeof kDriverMagic) != 0)
    return info;
  std::uint8_t model = image[10];
  // Low byte first: 0x34, 0x12 is 0x1234.
  std::size_t length = image[12] | (image[13] << 8);
  if (model < 1 || model > 4 || length < kDriverHeaderBytes || length > available) return info;
  info.ours = true;
  info.version = static_cast<std::uint16_t>(image[8] | (image[9] << 8));
  info.model = static_cast<CardModel>(model);
  const char* text = reinterpret_cast<const char*>(image + kDriverHeaderBytes);
  std::size_t room = length - kDriverHeaderBytes;
  // The search stays inside the stated length; text without a zero byte ends there.
  const void* nul = std::memchr(text, 0, room);
  info.description.assign(text, nul ? static_cast<const char*>(nul) - text : room);
  return info;
}

std::vector<std::uint8_t> make_driver_image(std::uint16_t version, CardModel model,
                                            std::string_view description) {
  std::vector<std::uint8_t> out(kDriverMagic, kDriverMagic + sizeof kDriverMagic);
  out.push_back(static_cast<std::uint8_t>(version & 0xFF));
  out.push_back(static_cast<std::uint8_t>(version >> 8));
  out.push_back(static_cast<std::uint8_t>(model));
  out.push_back(0);
  // Counts the header, the text and its closing zero.
  std::size_t length = kDriverHeaderBytes + description.size() + 1;
  out.push_back(static_cast<std::uint8_t>(length & 0xFF));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.insert(out.end(), description.begin(), description.end());
  out.push_back(0);
  return out;
}

}  // namespace pc::sbk
