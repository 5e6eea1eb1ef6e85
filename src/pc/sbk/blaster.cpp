// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing BLASTER texts and --sound-card, and matching settings against the card.
#include "pc/sbk/blaster.h"
#include "messages/messages.h"

#include <cctype>

namespace pc::sbk {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Digits of a value in the base, at most 4 of them, into *value.
bool parse_number(std::string_view digits, int base, unsigned* value) {
  // Four digits bound the value at FFFFh in base 16 and 9999 in base 10, so a result fits 16 bits
  // and v cannot overflow.
  if (digits.empty() || digits.size() > 4) return false;
  unsigned v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    // In base 16, "220" goes 2, 22h, 220h (544).
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  *value = v;
  return true;
}

// One field "A220" into the settings; the separator is a space (BLASTER) or a comma.
bool parse_field(std::string_view field, BlasterSettings* s, std::string* error) {
  // Returns false so that a caller can report and leave in one statement; a null error drops the
  // text.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The field must not be empty; parse_fields ensures it by starting each one at a non-separator.
  // The cast to unsigned char keeps toupper defined for bytes above 7Fh.
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
  std::string_view digits = field.substr(1);
  std::string name(field);
  unsigned v = 0;
  auto set8 = [&](std::optional<std::uint8_t>& slot, unsigned lo, unsigned hi) {
    // An engaged slot marks a repeat, even with the same value, and this is tested before the
    // digits are read.
    if (slot) return fail(msg::trf("field %s given twice", {std::string(1, letter)}));
    if (!parse_number(digits, 10, &v) || v < lo || v > hi)
      return fail(msg::trf("bad field \"%s\"", {name}));
    // The range check comes first and no caller passes a limit above 15, so the narrowing loses
    // nothing.
    slot = static_cast<std::uint8_t>(v);
    return true;
  };
  auto set16 = [&](std::optional<std::uint16_t>& slot) {
    if (slot) return fail(msg::trf("field %s given twice", {std::string(1, letter)}));
    if (!parse_number(digits, 16, &v) || v == 0) return fail(msg::trf("bad field \"%s\"", {name}));
    slot = static_cast<std::uint16_t>(v);
    return true;
  };
  switch (letter) {
    case 'A':
      return set16(s->port);
    case 'I':
      return set8(s->irq, 2, 15);
    case 'D':
      return set8(s->dma, 0, 7);
    case 'H':
      return set8(s->high_dma, 0, 7);
    case 'P':
      return set16(s->midi_port);
    case 'T':
      return set8(s->type, 1, 9);
    default:
      return fail(msg::trf("unknown field \"%s\"", {name}));
  }
}

// Runs of separators are skipped, so an empty text succeeds with nothing set. Without commas,
// "A220,I5" stays one field and fails, since "220,I5" is longer than four digits.
bool parse_fields(std::string_view text, bool commas, BlasterSettings* out, std::string* error) {
  BlasterSettings s;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_space(text[i]) || (commas && text[i] == ',')) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !is_space(text[j]) && !(commas && text[j] == ',')) ++j;
    if (!parse_field(text.substr(i, j - i), &s, error)) return false;
    i = j;
  }
  *out = s;
  return true;
}

// Models other than kSb16 leave high_dma and midi_port unset, and card_accepts then skips those
// two comparisons.
BlasterSettings factory_settings(CardModel model) {
  BlasterSettings s;
  s.port = 0x220;
  s.dma = 1;
  if (model == CardModel::kSb16) {
    s.irq = 5;
    s.high_dma = 5;
    s.midi_port = 0x330;
    s.type = 6;
  } else {
    s.irq = 7;
    s.type = model == CardModel::kSb20 ? 3 : model == CardModel::kSbPro ? 2 : 4;
  }
  return s;
}

std::string hex(unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The body runs before the test so that 0 gives "0"; 220h builds up as "0", "20", "220".
  do {
    out.insert(out.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return out;
}

}  // namespace

bool parse_blaster(std::string_view text, BlasterSettings* out, std::string* error) {
  BlasterSettings s;
  if (!parse_fields(text, false, &s, error)) return false;
  if (!s.port || !s.irq || !s.dma) {
    if (error)
      *error = s.port || s.irq || s.dma || s.type ? msg::tr("A, I and D must all be given")
                                                  : msg::tr("no settings");
    return false;
  }
  *out = s;
  return true;
}

const char* card_name(CardModel model) {
  switch (model) {
    case CardModel::kSb20:
      return "Sound Blaster 2.0";
    case CardModel::kSbPro:
      return "Sound Blaster Pro";
    case CardModel::kSbPro2:
      return "Sound Blaster Pro 2";
    case CardModel::kSb16:
      return "Sound Blaster 16";
  }
  // Reached only by a value that is none of the enumerators.
  return "Sound Blaster";
}

bool parse_sound_card(std::string_view option, SoundCard* out, std::string* error) {
  // Without a colon, find gives npos and the whole option is the model name.
  std::string_view model_name = option.substr(0, option.find(':'));
  std::string lower;
  for (char c : model_name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  CardModel model;
  if (lower == "sb2")
    model = CardModel::kSb20;
  else if (lower == "sbpro")
    model = CardModel::kSbPro;
  else if (lower == "sbpro2")
    model = CardModel::kSbPro2;
  else if (lower == "sb16")
    model = CardModel::kSb16;
  else {
    if (error)
      *error = msg::trf("unknown card model \"%s\" (sb2, sbpro, sbpro2 or sb16)", {model_name});
    return false;
  }
  BlasterSettings given;
  // Equal sizes mean there was no colon; "sb16:" has one and parses an empty list, which also
  // keeps the defaults.
  if (model_name.size() < option.size() &&
      !parse_fields(option.substr(model_name.size() + 1), true, &given, error))
    return false;
  if (model != CardModel::kSb16 && (given.high_dma || given.midi_port)) {
    if (error) *error = msg::trf("a %s has no H or P setting", {card_name(model)});
    return false;
  }
  // For "sb16:A240,I7" the port becomes 240h and the interrupt 7, while DMA 1, high DMA 5 and MIDI
  // port 330h stay.
  SoundCard card{model, factory_settings(model)};
  if (given.port) card.settings.port = given.port;
  if (given.irq) card.settings.irq = given.irq;
  if (given.dma) card.settings.dma = given.dma;
  if (given.high_dma) card.settings.high_dma = given.high_dma;
  if (given.midi_port) card.settings.midi_port = given.midi_port;
  if (given.type) card.settings.type = given.type;
  *out = card;
  return true;
}

// A setting absent from s is not checked, and type is not compared at all. The card must have
// port, irq and dma set, because the messages dereference them; parse_sound_card fills all three.
bool card_accepts(const SoundCard& card, const BlasterSettings& s, std::string* why) {
  const BlasterSettings& c = card.settings;
  auto mismatch = [&](const std::string& what) {
    if (why) *why = what;
    return false;
  };
  if (s.port && s.port != c.port)
    return mismatch(
        msg::trf("no card answers at port %sh (the card is at %sh)", {hex(*s.port), hex(*c.port)}));
  if (s.irq && s.irq != c.irq)
    return mismatch(msg::trf("the card does not use interrupt %s (it uses %s)",
                             {std::to_string(*s.irq), std::to_string(*c.irq)}));
  if (s.dma && s.dma != c.dma)
    return mismatch(msg::trf("the card does not use DMA %s (it uses %s)",
                             {std::to_string(*s.dma), std::to_string(*c.dma)}));
  // Compared only when both sides have a value, so a high DMA given for a card without one is
  // accepted.
  if (s.high_dma && c.high_dma && s.high_dma != c.high_dma)
    return mismatch(msg::trf("the card does not use 16-bit DMA %s", {std::to_string(*s.high_dma)}));
  if (s.midi_port && c.midi_port && s.midi_port != c.midi_port)
    return mismatch(msg::trf("no MIDI port at %sh", {hex(*s.midi_port)}));
  return true;
}

}  // namespace pc::sbk
