// SPDX-License-Identifier: GPL-2.0-or-later
// The demo machine of --demo, laid out in the user's data directory from the installed or
// built demo.
#include "host/demo/demo_machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "host/data/data_dirs.h"
#include "host/game/private_files.h"
#include "host/run.h"
#include "messages/messages.h"
#include "outfile/output_file.h"

namespace host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kStamp = "version";
constexpr const char* kLauncher = "launch-game";
constexpr const char* kSound = "sound.wav";  // the built-in run's sound, beside its screens

// The demo's qel1.exe is a shell script, installed as QEL1.EXE without an execute bit; the
// hand-over names it qel1.exe. The launcher finds it regardless of case and runs it with sh.
constexpr const char* kLauncherScript =
    "#!/bin/sh\n"
    "# Starts the demo game's qel1.exe (a shell script) whatever the case of its file name.\n"
    "want=$(printf '%s' \"$1\" | tr '[:lower:]' '[:upper:]')\n"
    "for f in *; do\n"
    "  if [ \"$(printf '%s' \"$f\" | tr '[:lower:]' '[:upper:]')\" = \"$want\" ]; then\n"
    "    exec /bin/sh \"./$f\"\n"
    "  fi\n"
    "done\n"
    "echo \"launch-game: no $1 in $(pwd)\" >&2\n"
    "exit 127\n";

std::string write_launcher(const fs::path& p) {
  host_output::PendingFile out;
  std::string err = out.open(p.string(), 0755);
  // Executable whatever the umask: the hand-over runs it.
  if (err.empty() && ::fchmod(fileno(out.stream()), 0755) != 0) err = std::strerror(errno);
  if (err.empty() && std::fputs(kLauncherScript, out.stream()) == EOF) err = std::strerror(errno);
  if (err.empty()) err = out.commit();
  return err.empty() ? err : msg::trf("%s: cannot be written (%s)", {p.string(), err});
}

std::string read_stamp(const fs::path& p) {
  std::ifstream in(p);
  std::string s;
  std::getline(in, s);
  return s;
}

// The program's version and a fingerprint of the demo's source files (names, sizes and
// modification times), so a rebuilt demo replaces a layout of the same version.
std::string source_stamp(const DataDirs& from) {
  std::vector<std::string> lines;
  for (const std::string& dir : {from.start, from.floppies}) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      struct stat st;
      if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      lines.push_back(it->path().string() + " " + std::to_string(st.st_size) + " " +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    }
  }
  std::sort(lines.begin(), lines.end());
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const std::string& line : lines)
    for (char c : line + "\n") h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(QUORVEX_VERSION) + " " + hex;
}

// The build tree's own files that lie beside the demo's.
bool build_bookkeeping(const fs::path& name) {
  for (const char* own :
       {"cmake_install.cmake", "CTestTestfile.cmake", "Makefile", "build.ninja", "make_demo_game"})
    if (name == own) return true;
  return false;
}

std::string copy_tree(const fs::path& from, const fs::path& to) {
  if (std::string err = host_output::make_folders(to.string()); !err.empty()) return err;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file(ec) || build_bookkeeping(e.path().filename())) continue;
    std::ifstream in(e.path(), std::ios::binary);
    if (!in) return msg::trf("%s: cannot be read", {e.path().string()});
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each file keeps its permission bits, as a copy does.
    auto mode = static_cast<unsigned>(e.status(ec).permissions() & fs::perms::all);
    fs::path dest = to / e.path().filename();
    if (std::string err = host_output::replace_file(dest.string(), bytes, mode); !err.empty())
      return msg::trf("%s: cannot be written (%s)", {dest.string(), err});
  }
  if (ec) return msg::trf("%s: cannot be read (%s)", {from.string(), ec.message()});
  return {};
}

// The demo's own entries on its C:: the installation folder its built-in run makes.
bool demo_entry(const fs::path& name) {
  std::string upper = name.string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "QEL";
}

// Before the built-in run empties C:, anything on it the demo did not put there is moved
// aside whole, to a new folder beside it. Empty, or one line saying what is wrong; *kept
// receives the folder when one was made.
std::string empty_demo_disk(const fs::path& disk, std::string* kept) {
  std::error_code ec;
  bool foreign = false;
  for (fs::directory_iterator it(disk, ec), end; !ec && it != end; it.increment(ec))
    foreign = foreign || !demo_entry(it->path().filename());
  if (foreign) {
    fs::path aside;
    for (int n = 1;
         aside.empty() || fs::symlink_status(aside, ec).type() != fs::file_type::not_found; ++n)
      aside = disk.parent_path() / ("hd-kept-" + std::to_string(n));
    fs::rename(disk, aside, ec);
    if (ec) return disk.string() + ": cannot be moved aside (" + ec.message() + ")";
    *kept = aside.string();
  } else {
    fs::remove_all(disk, ec);
  }
  return host_output::make_folders(disk.string());
}

}  // namespace

std::string demo_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return (fs::path(xdg) / "quorvex-setup" / "demo").string();
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return (fs::path(home) / ".local" / "share" / "quorvex-setup" / "demo").string();
}

std::string lay_out_demo(const DataDirs& from, const std::string& root, DemoLayout& layout) {
  fs::path r = root;
  std::error_code ec;
  // Its launcher and game are run: a folder that others could change is not used.
  if (fs::exists(fs::symlink_status(r, ec))) {
    if (std::string err = game::untrusted_folder(root); !err.empty()) return err;
  }
  layout = {r.string(), (r / "start").string(), (r / "floppies").string(), (r / "hd").string(),
            (r / "screens").string()};
  // Without the demo's sources a layout of this version is used as it is.
  const std::string stamp = read_stamp(r / kStamp);
  const std::string want = from.start.empty() ? std::string() : source_stamp(from);
  bool current =
      (want.empty() ? stamp.rfind(std::string(QUORVEX_VERSION) + " ", 0) == 0 : stamp == want) &&
      fs::exists(fs::path(layout.floppies) / "disk3.img", ec) &&
      fs::exists(fs::path(layout.start) / "word", ec);
  if (!current) {
    if (from.start.empty())
      return msg::tr(
          "the demo's files were not found: neither installed beside the program "
          "(../share/quorvex-setup) nor built in its build tree");
    for (const std::string& part : {from.start, from.floppies}) {
      if (!fs::is_directory(part, ec))
        return msg::trf("%s: the demo is not built (build the project first)", {part});
    }
    // A new layout renews the floppies, the start files and the launcher; C: is the
    // user's and stays as it is.
    for (const std::string& part : {layout.start, layout.floppies}) fs::remove_all(part, ec);
    if (std::string err = copy_tree(from.start, layout.start); !err.empty()) return err;
    // Only ours to write in, whatever the umask.
    struct stat st {};
    if (::stat(root.c_str(), &st) == 0) ::chmod(root.c_str(), st.st_mode & 0755);
    if (std::string err = copy_tree(from.floppies, layout.floppies); !err.empty()) return err;
    if (std::string err = write_launcher(r / kLauncher); !err.empty()) return err;
    if (std::string err = host_output::write_file((r / kStamp).string(), source_stamp(from) + "\n");
        !err.empty())
      return err;
  }
  return host_output::make_folders(layout.hard_disk);
}

std::string demo_script(const DemoLayout& l) {
  fs::path s = l.screens;
  auto snap = [&](const char* name) { return "snap " + (s / name).string() + "\n"; };
  std::string t = "# The demo: install from the three floppies, set the card, play a tune, quit.\n";
  t += snap("01-main-menu.png") + "key Enter\n";
  t += snap("02-source-drive.png") + "key Enter\n";
  t += snap("03-target-disk.png") + "key Enter\n";
  t += snap("04-path.png") + "key Enter\n";
  t += snap("05-disk-1.png") + "key Enter\n";
  t += "insert A: 2\n" + snap("06-disk-2.png") + "key Enter\n";
  t += "insert A: 3\n" + snap("07-disk-3.png") + "key Enter\n";
  t += snap("08-installed.png") + "key Enter\n";
  t += snap("09-back-at-the-menu.png") + "key Down\nkey Enter\n";
  // The card's default choices: model, port, interrupt and DMA; that writes config.ini.
  t += snap("10-sound-setup.png") + "key Enter\n";
  t += snap("11-sound-card.png") + "key Enter x4\n";
  t += snap("12-card-set.png") + "key Down\nkey Enter\n";
  // The first tune; the snap falls on the second lit star. Esc ends the test, and does
  // nothing in the menus should the driver not start (no soundfont, say).
  t += snap("13-tunes.png") + "key Enter\nwait 5000\n";
  t += snap("14-music-test.png") + "key Esc\n";
  t += "key Up\nkey Enter\n";
  t += snap("15-before-quitting.png") + "key Down x2\nkey Enter\n";
  return t;
}

std::string prepare_demo(pc::MachineOptions& o) {
  std::string root = demo_data_dir();
  if (root.empty()) return msg::tr("the demo needs a data directory: set HOME or XDG_DATA_HOME");
  DemoLayout l;
  if (std::string err = lay_out_demo(find_data_dirs(), root, l); !err.empty()) return err;
  bool scripted = o.headless && o.script.empty();
  if (o.floppies.empty()) {
    fs::path f = l.floppies;
    o.floppies.push_back("A=" + (f / "disk1.img").string() + "," + (f / "disk2.img").string() +
                         "," + (f / "disk3.img").string());
  }
  if (o.hard_disks.empty()) {
    if (scripted) {
      // The built-in run starts from an empty disk, so its keys always meet the same screens.
      std::string kept;
      if (std::string err = empty_demo_disk(l.hard_disk, &kept); !err.empty()) return err;
      if (!kept.empty())
        std::fprintf(stderr,
                     "quorvex-setup: the demo's C: held files of yours: they are now in %s\n",
                     kept.c_str());
    }
    o.hard_disks.push_back("C=" + l.hard_disk);
  }
  if (o.start_dir.empty()) o.start_dir = l.start;
  if (o.launcher.empty()) o.launcher = (fs::path(l.root) / kLauncher).string();
  std::fprintf(stderr, "quorvex-setup: %s\n", msg::trf("demo machine in %s", {l.root}).c_str());
  std::fprintf(stderr, "quorvex-setup: %s\n",
               msg::trf("A: holds %s/disk1.img (then disk2.img, disk3.img); C: is %s",
                        {l.floppies, l.hard_disk})
                   .c_str());
  if (scripted) {
    // Only this run's pictures and sound: names of an older script would mislead.
    std::error_code ec;
    fs::remove_all(l.screens, ec);
    if (std::string err = host_output::make_folders(l.screens); !err.empty()) return err;
    use_builtin_script("the demo's run script", demo_script(l));
    if (o.audio_out.empty()) o.audio_out = (fs::path(l.screens) / kSound).string();
    std::fprintf(stderr, "quorvex-setup: %s\n",
                 msg::trf("headless demo: installing into %s/QEL; screenshots of each step go "
                          "to %s",
                          {l.hard_disk, l.screens})
                     .c_str());
    std::fprintf(stderr, "quorvex-setup: %s\n",
                 msg::trf("headless demo: everything it plays goes to %s", {o.audio_out}).c_str());
  }
  return {};
}

std::string demo_play_options(pc::MachineOptions& o) {
  std::string root = demo_data_dir();
  if (root.empty()) return msg::tr("the demo needs a data directory: set HOME or XDG_DATA_HOME");
  DemoLayout l;
  if (std::string err = lay_out_demo(find_data_dirs(), root, l); !err.empty()) return err;
  o.hard_disks.assign(1, "C=" + l.hard_disk);
  if (!o.launcher_given) o.launcher = (fs::path(l.root) / kLauncher).string();
  o.launcher_given = true;
  return {};
}

}  // namespace host
