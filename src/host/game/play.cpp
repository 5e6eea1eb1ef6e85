// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the installation of --play and handing over to its game.
#include "host/game/play.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/game/hand_over.h"
#include "host/last_installation.h"
#include "host/refusal_box.h"
#include "host/shown_text.h"
#include "host/unfinished_install.h"
#include "messages/messages.h"

namespace host::game {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGameFile = "QEL1.EXE";
constexpr const char* kInstallFolder = "QEL";  // the setup's default path, \QEL

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The entry of dir named name regardless of case (the drives store names in upper case, a
// user's copy may have them in lower), or empty.
fs::path entry_named(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return dir / name;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (upper(it->path().filename().string()) == upper(name)) return it->path();
  return {};
}

fs::path from_invocation(const std::string& given, const pc::MachineOptions& o) {
  fs::path p(given);
  if (p.is_relative() && !o.invocation_dir.empty()) p = fs::path(o.invocation_dir) / p;
  return p;
}

// The host folders of the --hd disks ("C=DIR[,free=SIZE]").
std::vector<fs::path> disk_roots(const pc::MachineOptions& o) {
  std::vector<fs::path> roots;
  for (const auto& given : o.hard_disks) {
    if (given.size() < 3 || given[1] != '=') continue;
    std::string dir = given.substr(2);
    std::size_t at = upper(dir).rfind(",FREE=");
    if (at != std::string::npos) dir.resize(at);
    roots.push_back(from_invocation(dir, o));
  }
  return roots;
}

// A name DOS can enter as it is: 8.3, letters, digits and a few marks.
bool plain_dos_name(const std::string& name) {
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
    return false;
  for (char c : base + ext)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// The drive root and DOS folder the game sees: its place on a --hd disk when it is on one,
// else its parent folder as the drive (or the folder itself when its name is no DOS name).
void place_on_a_drive(const fs::path& folder, const pc::MachineOptions& o, pc::HandOver& r) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(folder, ec);
  for (const auto& root : disk_roots(o)) {
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) continue;
    fs::path rel = real.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string dos;
    bool plain = true;
    for (const auto& part : rel) {
      if (part == ".") continue;
      plain = plain && plain_dos_name(part.string());
      dos += "\\" + upper(part.string());
    }
    if (!plain) continue;
    r.drive_root = root.string();
    r.dos_dir = dos.empty() ? "\\" : dos;
    return;
  }
  std::string name = real.filename().string();
  if (real.has_parent_path() && real.parent_path() != real && plain_dos_name(name)) {
    r.drive_root = real.parent_path().string();
    r.dos_dir = "\\" + upper(name);
  } else {
    r.drive_root = real.string();
    r.dos_dir = "\\";
  }
}

// Whether path is a regular file (a named pipe there would block the first reader for ever).
bool regular_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

PlayRequest refused(const std::string& why) {
  PlayRequest p;
  p.error = why;
  return p;
}

// The request for the game in folder.
PlayRequest find_installation_in(const fs::path& folder, const pc::MachineOptions& o);

}  // namespace

PlayRequest find_installation(const pc::MachineOptions& o) {
  fs::path folder;
  std::error_code ec;
  if (!o.play_dir.empty()) {
    folder = from_invocation(o.play_dir, o);
    if (!fs::is_directory(folder, ec)) return refused("--play " + o.play_dir + ": no such folder");
    // A drive's folder (C:'s) holds the installation in QEL.
    fs::path qel = entry_named(folder, kInstallFolder);
    if (entry_named(folder, kGameFile).empty() && !qel.empty() &&
        !entry_named(qel, kGameFile).empty())
      folder = qel;
    if (entry_named(folder, kGameFile).empty())
      return refused(
          msg::trf("--play %s: no installation of the game there (no qel1.exe); give "
                   "the folder the setup installed into, e.g. --play /path/to/c/QEL",
                   {o.play_dir}));
  } else {
    for (const auto& root : disk_roots(o)) {
      fs::path qel = entry_named(root, kInstallFolder);
      if (!qel.empty() && !entry_named(qel, kGameFile).empty()) {
        folder = qel;
        break;
      }
    }
    KeptInstallation kept;
    if (folder.empty() && o.hard_disks.empty()) {
      // The last one made in the window or played, with the launcher it had.
      if (!last_installation(&kept))
        return refused(
            "--play: no installation yet to play: install the game first (quorvex-setup "
            "--demo for the demo), or give its folder (--play DIR) or the disk it is on "
            "(--hd C=DIR)");
      folder = kept.folder;
      if (!fs::is_directory(folder, ec) || entry_named(folder, kGameFile).empty())
        return refused("--play: the last installation, " + shown(kept.folder) +
                       ", is no longer there; give its folder (--play DIR)");
    }
    if (folder.empty())
      return refused(
          "--play: no installation in QEL on the --hd disks; give its folder (--play DIR)");
    if (!kept.launcher.empty()) {
      PlayRequest p = find_installation_in(folder, o);
      p.launcher = kept.launcher;
      return p;
    }
  }
  return find_installation_in(folder, o);
}

namespace {

PlayRequest find_installation_in(const fs::path& folder, const pc::MachineOptions& o) {
  std::error_code ec;
  if (fs::exists(folder / kUnfinishedMarker, ec))
    return refused(shown(folder.string()) +
                   ": the installation there did not finish (it was cut short while copying); "
                   "install the game into it again before playing");
  PlayRequest p;
  p.hand_over.host_file = entry_named(folder, kGameFile).string();
  if (!regular_file(p.hand_over.host_file))
    return refused(
        msg::trf("%s: is not a regular file, so no game to start", {p.hand_over.host_file}));
  p.hand_over.args = {"qel1.exe"};
  place_on_a_drive(folder, o, p.hand_over);
  return p;
}

}  // namespace

int play(const pc::MachineOptions& given) {
  PlayRequest p = find_installation(given);
  if (!p.error.empty()) {
    say_refusal(p.error);  // names from anywhere, shown as \xNN
    return 2;
  }
  pc::MachineOptions o = given;
  if (!o.launcher_given && !p.launcher.empty()) {
    o.launcher = p.launcher;
    o.launcher_given = true;
  }
  remember_installation(
      {fs::path(p.hand_over.host_file).parent_path().string(), o.launcher_given ? o.launcher : ""});
  choose_launcher(o);
  return start_game(p.hand_over) & 0xFF;
}

}  // namespace host::game
