// SPDX-License-Identifier: GPL-2.0-or-later
// The last installation, in the machine file's lines.
#include "host/last_installation.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/machine_file_text.h"
#include "host/shown_text.h"
#include "outfile/output_file.h"

namespace host {

// Keeps one installation between runs as machine file text below the user's state folder. Saving
// and loading take the path from the same function, so they agree while the environment stays the
// same, and an empty path makes both give up quietly. A folder is required on both sides, while an
// empty launcher is stored and read back as it is.
std::string last_installation_file() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base;
  // A relative XDG_STATE_HOME is passed over for HOME, so the file's place does not depend on the
  // working directory.
  if (state && *state == '/')
    base = state;
  else if (home && *home)
    base = std::filesystem::path(home) / ".local" / "state";
  else
    return {};
  return (base / "quorvex-setup" / "last-installation").string();
}

void remember_installation(const KeptInstallation& kept) {
  std::string file = last_installation_file();
  if (file.empty() || kept.folder.empty()) return;
  std::string err = host_output::make_folders(std::filesystem::path(file).parent_path().string());
  if (err.empty())
    err = host_output::write_file(
        file, machine_file_text({{"folder", kept.folder}, {"launcher", kept.launcher}}));
  if (!err.empty()) std::fprintf(stderr, "quorvex-setup: %s\n", shown(err).c_str());
}

bool last_installation(KeptInstallation* kept) {
  std::string file = last_installation_file();
  if (file.empty()) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<MachineFileEntry> entries;
  std::string why;
  if (!parse_machine_file(text, &entries, &why)) return false;
  *kept = {};
  // Other names are ignored, and of a repeated name the last value wins.
  for (const auto& e : entries) {
    if (e.name == "folder") kept->folder = e.value;
    if (e.name == "launcher") kept->launcher = e.value;
  }
  // By now *kept has been overwritten, even when the answer is false.
  return !kept->folder.empty();
}

}  // namespace host
