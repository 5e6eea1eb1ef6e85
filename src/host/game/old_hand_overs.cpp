// SPDX-License-Identifier: GPL-2.0-or-later
// Pruning our folder of the hand-overs' configurations and links.
#include "host/game/old_hand_overs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace host::game {
namespace {

namespace fs = std::filesystem;

// stem, a dash, 16 lower-case hex digits and the suffix: the names name_of_path makes.
bool named_as_ours(const std::string& name, const std::string& stem, const std::string& suffix) {
  // The 17 is the dash plus 16 digits, so "dosbox" with ".conf" needs exactly 6 + 17 + 5 = 28
  // characters; this equality keeps the indexing and the subtraction below in range.
  if (name.size() != stem.size() + 17 + suffix.size()) return false;
  if (name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '-') return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  for (std::size_t i = stem.size() + 1; i < stem.size() + 17; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  return true;
}

using Aged = std::pair<struct timespec, fs::path>;

// Sorts newest first and removes from index keep on; with keep or fewer files the loop never runs.
void keep_newest(std::vector<Aged> files, std::size_t keep) {
  std::sort(files.begin(), files.end(), [](const Aged& a, const Aged& b) {
    if (a.first.tv_sec != b.first.tv_sec) return a.first.tv_sec > b.first.tv_sec;
    return a.first.tv_nsec > b.first.tv_nsec;
  });
  std::error_code ec;
  // With ec a failed removal does not throw, and the loop goes on to the next file; a link is
  // removed itself, not its target.
  for (std::size_t i = keep; i < files.size(); ++i) fs::remove(files[i].second, ec);
}

}  // namespace

void forget_old_hand_overs(const std::string& folder, std::size_t keep) {
  std::vector<Aged> confs, links;
  std::error_code ec;
  // A folder that cannot be opened sets ec, so nothing is gathered or removed.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    struct stat st {};
    // lstat describes the link itself; stat would follow it, and S_ISLNK below could never hold.
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) && named_as_ours(name, "dosbox", ".conf"))
      confs.emplace_back(st.st_mtim, it->path());
    else if (S_ISLNK(st.st_mode) && named_as_ours(name, "c", ""))
      links.emplace_back(st.st_mtim, it->path());
  }
  // Each kind has its own quota: with keep 8, up to 8 configurations and 8 links stay.
  keep_newest(std::move(confs), keep);
  keep_newest(std::move(links), keep);
}

}  // namespace host::game
