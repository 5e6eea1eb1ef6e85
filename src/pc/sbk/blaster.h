// SPDX-License-Identifier: GPL-2.0-or-later
// The BLASTER settings text ("A220 I5 D1 H5 P330 T6") and the card a machine holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::sbk {

struct BlasterSettings {
  std::optional<std::uint16_t> port;       // A, hexadecimal
  std::optional<std::uint8_t> irq;         // I, decimal 2..15
  std::optional<std::uint8_t> dma;         // D, decimal 0..7
  std::optional<std::uint8_t> high_dma;    // H, decimal 0..7
  std::optional<std::uint16_t> midi_port;  // P, hexadecimal
  std::optional<std::uint8_t> type;        // T, decimal 1..9
};

// Fields are a letter (either case) and its value, apart by spaces or tabs; A, I and D must
// be there; a field twice, an unknown letter or a value out of range makes the text
// malformed. False with a one-line reason.
bool parse_blaster(std::string_view text, BlasterSettings* out, std::string* error);

enum class CardModel : std::uint8_t { kSb20 = 1, kSbPro = 2, kSbPro2 = 3, kSb16 = 4 };

const char* card_name(CardModel model);  // "Sound Blaster 16"

struct SoundCard {
  CardModel model;
  BlasterSettings settings;  // how the card is jumpered; every field set
};

// "sb16" or "sb16:A220,I5,D1,H5,P330": a model (sb2, sbpro, sbpro2, sb16) and optionally
// the settings that differ from its factory ones. False with a one-line reason.
bool parse_sound_card(std::string_view option, SoundCard* out, std::string* error);

// Whether a card accepts the settings: each of A, I, D, H and P given must be the card's
// own (H and P only on a card that has them). False with the first mismatch named.
bool card_accepts(const SoundCard& card, const BlasterSettings& settings, std::string* why);

}  // namespace pc::sbk
