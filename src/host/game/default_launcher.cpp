// SPDX-License-Identifier: GPL-2.0-or-later
// Looking for a DOSBox on PATH.
#include "host/game/default_launcher.h"
#include "messages/messages.h"

#include <unistd.h>

#include <sys/stat.h>

namespace host::game {
namespace {

// Staging and DOSBox-X are the maintained ones; Debian's dosbox is the oldest.
constexpr const char* kPreferred[] = {"dosbox-staging", "dosbox-x", "dosbox"};

bool executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string dosbox_on_path(const std::string& path_variable) {
  for (const char* name : kPreferred) {
    std::size_t start = 0;
    while (start <= path_variable.size()) {
      std::size_t colon = path_variable.find(':', start);
      std::string dir = path_variable.substr(
          start, colon == std::string::npos ? std::string::npos : colon - start);
      // An empty entry is the current folder, as the shell takes it; not here: the game's
      // folder is current at the hand-over, and nothing of it is to be run as DOSBox.
      if (!dir.empty() && executable_file(dir + "/" + name)) return name;
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  return {};
}

std::string default_launcher_line(const std::string& found, bool dos_program) {
  if (!dos_program)
    return msg::tr(
        "the game's file is no DOS program: it is run itself (--launcher chooses a "
        "launcher)");
  if (!found.empty())
    return msg::trf("the game starts in %s, found on PATH (--launcher chooses another)", {found});
  return msg::tr(
      "no DOSBox on PATH (dosbox-staging, dosbox-x, dosbox): the game's own file is "
      "run (--launcher chooses a launcher)");
}

}  // namespace host::game
