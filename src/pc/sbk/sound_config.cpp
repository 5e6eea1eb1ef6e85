// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card's set-up from the command line, and where the soundfont is looked for.
#include "pc/sbk/sound_config.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "messages/messages.h"
#include "pc/machine.h"
#include "pc/sbk/fm/fm_bank.h"

namespace pc::sbk {
namespace {

// Turns the command line's sound options into one shared configuration and finds the soundfont
// file to load. configure_sound() fills a local copy and stores it only when each given option has
// been accepted, so a refused command line leaves the earlier set-up as it was. The default
// soundfont is not looked for until the driver needs a synthesizer and calls find_soundfont().
constexpr const char* kSoundfontName = "default-GM.sf2";

const MachinePart sound_config_part("sound card", nullptr, configure_sound);

// Empty parts are dropped: "/a::/b" gives "/a" and "/b".
std::vector<std::string> split_dirs(const char* list) {
  std::vector<std::string> out;
  std::string s = list ? list : "";
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(':', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// With the error_code overload a missing or unreachable path gives false instead of throwing; a
// folder gives false too.
bool is_readable_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

SoundConfig& sound_config() {
  static SoundConfig config;
  return config;
}

// Returns an empty string on success, otherwise the message for the user.
std::string configure_sound(const MachineOptions& options) {
  SoundConfig config;
  if (options.midi_device == "soundfont")
    config.device = MidiDeviceKind::kSoundfont;
  else if (!options.midi_device.empty() && options.midi_device != "fm")
    return "--midi-device " + options.midi_device + ": fm or soundfont";
  if (!options.fm_bank.empty()) {
    // A new object each time, which the driver sees as a different bank and builds its FM
    // synthesizer anew.
    auto bank = std::make_shared<FmBank>();
    std::string error;
    if (!load_fm_bank_file(options.fm_bank, bank.get(), &error)) return "--fm-bank " + error;
    config.fm_bank = bank;
  }

  if (!options.soundfont.empty()) {
    if (!is_readable_file(options.soundfont))
      return msg::trf("--soundfont %s: no such file", {options.soundfont});
    config.soundfont = options.soundfont;
  }
  if (!options.sound_card.empty()) {
    SoundCard card;
    std::string error;
    if (!parse_sound_card(options.sound_card, &card, &error))
      return "--sound-card " + options.sound_card + ": " + error;
    config.card = card;
  }
  sound_config() = config;
  return {};
}

SoundfontSearch find_soundfont(const std::string& option) {
  SoundfontSearch search;
  // A named file is the sole candidate; there is no falling back to the default folders.
  if (!option.empty()) {
    search.tried.push_back(option);
    if (is_readable_file(option)) search.found = option;
    return search;
  }
  // Relative folders in these variables are not valid and are passed over, as the XDG rules
  // ask: they would depend on where the program happens to be started.
  std::vector<std::string> bases;
  // A relative XDG_DATA_HOME counts as unset, so HOME is used.
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home == '/')
    bases.push_back(home);
  else if (const char* user = std::getenv("HOME"); user && *user)
    bases.push_back(std::string(user) + "/.local/share");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  for (const auto& d : split_dirs(dirs && *dirs ? dirs : "/usr/local/share:/usr/share"))
    if (d[0] == '/') bases.push_back(d);
  // The user's folder comes first and wins. With only HOME=/home/u set, the first path is
  // /home/u/.local/share/soundfonts/default-GM.sf2, and six are tried if none exists.
  for (const auto& base : bases) {
    for (const char* sub : {"/soundfonts/", "/sounds/sf2/"}) {
      std::string path = base + sub + kSoundfontName;
      search.tried.push_back(path);
      if (is_readable_file(path)) {
        search.found = path;
        return search;
      }
    }
  }
  return search;
}

}  // namespace pc::sbk
