// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the installed game's config.ini back on the host side.
#include "host/game/game_sound.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "host/shown_text.h"
#include "messages/messages.h"

namespace host::game {
namespace {

// Turns the text of config.ini into the card DOSBox is to emulate. The folder function finds and
// reads the file and hands its text to the parser, which looks up the driver in the table and then
// the card's settings. The card stays "none" until both are accepted, so each early return gives
// no card, with a problem text where something is wrong.
struct Model {
  const char* driver;  // DRIVE= as the sound setup writes it
  const char* sbtype;
  const char* oplmode;  // the FM chips of the model: one OPL2, two (the first Pro), an OPL3
};
// The "NO" row lets a game set up without a card be told from an unknown driver name, which is a
// problem.
constexpr std::array<Model, 5> kModels{{{"NO", "none", "none"},
                                        {"CTMIDI2.DRV", "sb2", "opl2"},
                                        {"CTMIDIP.DRV", "sbpro1", "dualopl2"},
                                        {"CTMIDIP2.DRV", "sbpro2", "opl3"},
                                        {"CTMIDI16.DRV", "sb16", "opl3"}}};

// A settings file is a few dozen bytes; more than this is not one.
constexpr std::size_t kMaxFileBytes = 4096;

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of the first line that starts with key, or nothing.
bool find_key(std::string_view text, std::string_view key, std::string_view* value) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Either character ends a line, so CR LF yields an extra empty line, which matches no key.
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // The key must match from the first column with its equals sign: " DRIVE=NO" and "DRIVE =NO"
    // are both passed over.
    if (line.size() >= key.size() && same_letters(line.substr(0, key.size()), key)) {
      *value = line.substr(key.size());
      return true;
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace

GameSound game_sound_from_text(std::string_view text) {
  GameSound out;
  std::string_view drive, sound;
  if (!find_key(text, "DRIVE=", &drive)) {
    out.problem = "no DRIVE= line";
    return out;
  }
  drive = trimmed(drive);
  const Model* model = nullptr;
  for (const auto& m : kModels)
    if (same_letters(drive, m.driver)) model = &m;
  if (!model) {
    out.problem = msg::trf("DRIVE=%s names no Sound Blaster driver", {shown(drive)});
    return out;
  }
  // Has to come before the SOUND= lookup: without a card a missing SOUND= line is no problem.
  if (std::string_view(model->sbtype) == "none") return out;
  if (!find_key(text, "SOUND=", &sound)) {
    out.problem = msg::tr("no SOUND= line for the card");
    return out;
  }
  std::string why;
  if (!pc::sbk::parse_blaster(sound, &out.settings, &why)) {
    // Drops anything the parser filled in before it refused, so no half-read settings go with a
    // card of "none".
    out.settings = {};
    out.problem = "SOUND=" + shown(trimmed(sound)) + ": " + shown(why);
    return out;
  }
  out.sbtype = model->sbtype;
  out.oplmode = model->oplmode;
  out.blaster = std::string(trimmed(sound));
  return out;
}

GameSound game_sound_of_folder(const std::string& host_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file;
  for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec))
    if (same_letters(it->path().filename().string(), "config.ini") && it->is_regular_file(ec)) {
      file = it->path();
      break;
    }
  // No file is no problem: the result is "none" with an empty problem text.
  if (file.empty()) return {};
  std::ifstream in(file, std::ios::binary);
  // One byte over the limit is enough to tell: 4096 bytes are accepted, while a longer file fills
  // all 4097.
  std::string text(kMaxFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cuts off the unused zero bytes. A short file ends the read with eof and fail set, which is
  // normal, so only bad() is tested below.
  text.resize(static_cast<std::size_t>(in.gcount()));
  GameSound out;
  if (in.bad())
    out.problem = msg::tr("cannot be read");
  else if (text.size() > kMaxFileBytes)
    out.problem = msg::tr("is too long for a settings file");
  else
    out = game_sound_from_text(text);
  if (!out.problem.empty()) out.problem = shown(file.string()) + ": " + out.problem;
  return out;
}

}  // namespace host::game
