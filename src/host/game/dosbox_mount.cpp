// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing DOSBox's C: and making the short link it is mounted through.
#include "host/game/dosbox_mount.h"

#include <cstdint>
#include <cstdio>

#include "host/shown_text.h"
#include "messages/messages.h"
#include "outfile/output_file.h"

namespace host::game {
namespace {

// Chooses the host folder that becomes C: and the game's directory on it, then tests whether
// DOSBox can take that folder's path. A path that passes is used as it is. Otherwise a link named
// after a hash of the path is made in our folder and mounted instead.
bool printable_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

std::string name_of_path(const std::string& stem, const std::string& path) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  // The same path gives the same name in every run, so a later run replaces its own link instead
  // of adding another.
  for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
  char hex[20];
  std::snprintf(hex, sizeof hex, "-%016llx", static_cast<unsigned long long>(h));
  return stem + hex;
}

bool dosbox_takes(const std::string& host_path) {
  return host_path.size() <= kDosboxPathBytes && printable_ascii(host_path) &&
         host_path.find('"') == std::string::npos;
}

bool dosbox_mount(const DosboxPlace& p, DosboxMount* m, std::string* error) {
  if (printable_ascii(p.dos_dir)) {
    m->c_folder = p.drive_root;
    m->dos_dir = p.dos_dir;
    m->note.clear();
  } else {
    m->c_folder = p.game_folder;
    m->dos_dir = "\\";
    m->note = msg::trf(
        "DOSBox cannot enter %s by its DOS name (it holds Big5 characters): C: is "
        "that folder itself",
        {shown(p.game_folder)});
  }
  if (dosbox_takes(m->c_folder)) return true;
  // The link adds 19 bytes (slash, "c", dash, 16 digits), so our folder may have at most 181 of
  // the 200.
  std::string link = p.our_folder + "/" + name_of_path("c", m->c_folder);
  if (!dosbox_takes(link)) {
    *error = msg::trf(
        "DOSBox cannot be given %s (more than %s bytes, or other than printable "
        "ASCII), nor a short link to it in the folder for our files, %s (from %s)",
        {shown(m->c_folder), std::to_string(kDosboxPathBytes), shown(p.our_folder), p.our_origin});
    return false;
  }
  if (std::string why = host_output::replace_link(link, m->c_folder); !why.empty()) {
    *error = shown(why);
    return false;
  }
  // Switched only now: until the link exists, c_folder has to hold its target.
  m->c_folder = link;
  return true;
}

}  // namespace host::game
