// SPDX-License-Identifier: GPL-2.0-or-later
// Reading and writing the header of our MIDI driver files.
#include "pc/sbk/driver_image.h"

#include <cstring>
#include <utility>

namespace pc::sbk {

// Converts between a driver image's bytes and what the library needs to know about it: version,
// card and description. inspect_driver fills its result only after the magic, model and length
// have all passed, so a failed check leaves the defaults of an opaque image. make_driver_image
// writes the same layout field by field, and card_of_driver_name can supply the card for an image
// whose header names none.
DriverInfo inspect_driver(const std::uint8_t* image, std::size_t available) {
  DriverInfo info;
  if (!image || available < kDriverHeaderBytes ||
      std::memcmp(image, kDriverMagic, sizeof kDriverMagic) != 0)
    return info;
  std::uint8_t model = image[10];
  std::size_t length = image[12] | (image[13] << 8);
  // The stored length counts the header too: below 14 the subtraction for room would wrap, and
  // above available the search for the zero could leave the visible bytes.
  if (model < 1 || model > 4 || length < kDriverHeaderBytes || length > available) return info;
  info.ours = true;
  info.version = static_cast<std::uint16_t>(image[8] | (image[9] << 8));
  info.model = static_cast<CardModel>(model);
  const char* text = reinterpret_cast<const char*>(image + kDriverHeaderBytes);
  std::size_t room = length - kDriverHeaderBytes;
  const void* nul = std::memchr(text, 0, room);
  info.description.assign(text, nul ? static_cast<const char*>(nul) - text : room);
  return info;
}

std::optional<CardModel> card_of_driver_name(std::string_view dos_name) {
  // "C:\SB\ctmidi2.drv" is cut after its last backslash and then matches as CTMIDI2.DRV.
  std::size_t slash = dos_name.find_last_of("\\/:");
  std::string_view base = slash == std::string_view::npos ? dos_name : dos_name.substr(slash + 1);
  std::string upper(base);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  static constexpr std::pair<const char*, CardModel> kNames[] = {
      {"CTMIDI2.DRV", CardModel::kSb20},
      {"CTMIDIP.DRV", CardModel::kSbPro},
      {"CTMIDIP2.DRV", CardModel::kSbPro2},
      {"CTMIDI16.DRV", CardModel::kSb16},
  };
  for (const auto& [name, model] : kNames)
    if (upper == name) return model;
  return std::nullopt;
}

std::vector<std::uint8_t> make_driver_image(std::uint16_t version, CardModel model,
                                            std::string_view description) {
  std::vector<std::uint8_t> out(kDriverMagic, kDriverMagic + sizeof kDriverMagic);
  out.push_back(static_cast<std::uint8_t>(version & 0xFF));
  out.push_back(static_cast<std::uint8_t>(version >> 8));
  out.push_back(static_cast<std::uint8_t>(model));
  out.push_back(0);
  // A 5-character description gives 14 + 5 + 1 = 20, stored as 14h 00h.
  std::size_t length = kDriverHeaderBytes + description.size() + 1;
  out.push_back(static_cast<std::uint8_t>(length & 0xFF));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.insert(out.end(), description.begin(), description.end());
  out.push_back(0);
  return out;
}

}  // namespace pc::sbk
