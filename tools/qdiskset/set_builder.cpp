// SPDX-License-Identifier: GPL-2.0-or-later
// Planning a three-disk set from a folder of game files and writing it as folders or images.
#include "set_builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "disk.h"
#include "fat/dos_name.h"
#include "fat/dos_time.h"
#include "fat/floppy_image.h"
#include "fat/format_error.h"
#include "fat/shown_name.h"
#include "host/stop_signals.h"
#include "host_files.h"
#include "install/catalogue.h"
#include "messages/messages.h"
#include "outfile/output_file.h"
#include "output.h"
#include "tool_error.h"

namespace qdiskset {
namespace fs = std::filesystem;

namespace {

// A layout names at most the 765 volume files of three disks, with its comments.
constexpr std::uint64_t kMaxLayoutBytes = 1u << 20;

std::uint64_t clusters_of(std::uint64_t bytes) {
  return (bytes + fat::kSectorBytes - 1) / fat::kSectorBytes;
}

long long mtime_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return static_cast<long long>(st.st_mtime);
}

// Why a host file name has no DOS name (fat::host_name_as_dos answered none).
std::string why_no_dos_name(const std::string& host) {
  std::optional<fat::DosName> typed = fat::normalize_component(host, false);
  if (typed && fat::is_device_name(*typed)) return "a DOS device name, which is never a file";
  return "not a DOS 8.3 file name (a base of 1-8 and an extension of 0-3 bytes, a UTF-8 name "
         "counted in Big5)";
}

// What a folder entry that is neither a file nor a folder is.
std::string why_not_a_file(const fs::directory_entry& e) {
  std::error_code ec;
  switch (e.status(ec).type()) {
    case fs::file_type::not_found:
      return "a link to nothing";
    case fs::file_type::fifo:
      return "a named pipe";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    default:
      return "not a regular file";
  }
}

std::vector<std::uint8_t> slice(const fs::path& p, std::uint64_t offset, std::uint64_t size) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw ToolError(msg::trf("%s: cannot be opened", {p.string()}));
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<std::uint8_t> data(size);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
  if (static_cast<std::uint64_t>(in.gcount()) != size)
    throw ToolError(msg::trf("%s: changed while the set was written", {p.string()}));
  return data;
}

void write_host(const fs::path& p, const std::vector<std::uint8_t>& data) {
  write_host_file(p.string(),
                  std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// A disk folder being filled under a temporary name; dropped with all it holds unless put in
// place.
struct TempFolder {
  std::string path;
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

}  // namespace

Capacity floppy_capacity() {
  return {fat::kFloppyClusters, fat::kFloppyRootEntries - 1};
}

GameSet read_game_folder(const fs::path& dir, const fs::path& layout) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    throw ToolError(msg::trf("%s: no such game folder", {dir.string()}));
  std::map<std::string, GameFile> by_name;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    std::error_code entry_ec;
    if (e.is_directory(entry_ec))
      throw ToolError(
          msg::trf("%s: a folder; a disk set installs into one directory", {e.path().string()}));
    // Whatever is not a file would be missing from the set without a word.
    if (!e.is_regular_file(entry_ec))
      throw ToolError(msg::trf("%s: %s, not a game file", {e.path().string(), why_not_a_file(e)}));
    // The name the emulated PC shows for it: Big5 for a UTF-8 host name.
    std::optional<fat::DosName> as_dos = fat::host_name_as_dos(name);
    if (!as_dos) throw ToolError(e.path().string() + ": " + why_no_dos_name(name));
    const std::string& dos = *as_dos;
    if (by_name.count(dos))
      throw ToolError(msg::trf("%s: its name differs from %s only in case",
                               {e.path().string(), by_name[dos].host.string()}));
    if (e.file_size() > 0xFFFFFFFFull)
      throw ToolError(
          msg::trf("%s: 4 GB or more; a volume file's size has 32 bits", {e.path().string()}));
    by_name[dos] = {dos, e.path(), static_cast<std::uint64_t>(e.file_size()), mtime_of(e.path())};
  }
  if (ec) throw ToolError(dir.string() + ": cannot be read (" + ec.message() + ")");
  GameSet set;
  if (layout.empty()) {
    for (auto& [name, f] : by_name) set.files.push_back(f);
  } else {
    std::istringstream in;
    try {
      in.str(qtool::read_file(layout.string(), kMaxLayoutBytes));
    } catch (const std::runtime_error& e) {
      throw ToolError(e.what());
    }
    std::string line;
    int line_no = 0;
    std::set<std::string> placed;  // the DOS names of the lines before
    while (std::getline(in, line)) {
      ++line_no;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line == "--") {
        set.breaks.push_back(set.files.size());
        continue;
      }
      std::optional<fat::DosName> listed = fat::host_name_as_dos(line);
      auto it = listed ? by_name.find(*listed) : by_name.end();
      std::string at = layout.string() + ":" + std::to_string(line_no) + ": ";
      if (it == by_name.end() && listed && placed.count(*listed))
        throw ToolError(at +
                        msg::trf("%s is listed twice; each file goes onto the disks once", {line}));
      if (it == by_name.end())
        throw ToolError(at + msg::trf("no file %s in %s", {line, dir.string()}));
      placed.insert(it->first);
      set.files.push_back(it->second);
      by_name.erase(it);
    }
    if (!by_name.empty())
      throw ToolError(
          msg::trf("%s: does not list %s",
                   {layout.string(), by_name.begin()->second.host.filename().string()}));
  }
  if (set.files.empty()) throw ToolError(msg::trf("%s: no game files in it", {dir.string()}));
  return set;
}

std::vector<DiskPlan> plan_set(const GameSet& set, Capacity capacity) {
  std::vector<DiskPlan> disks(kDisksPerSet);
  int disk = 0;
  std::uint64_t used = 0;  // clusters of volume files on this disk
  int volume_no = 0;
  std::size_t next_break = 0;
  auto next_disk = [&](const GameFile& file) {
    if (++disk >= kDisksPerSet)
      throw ToolError(msg::trf("the game does not fit on three disks (at %s)",
                               {file.host.filename().string()}));
    used = 0;
  };
  // Clusters left on this disk for one more volume file, or -1 when its row, its root entry
  // or the catalogue's growth does not fit.
  auto room = [&](const DiskPlan& d) -> std::int64_t {
    std::size_t rows = d.volumes.size() + 1;
    if (rows > static_cast<std::size_t>(kMaxRows) || rows + 1 > capacity.root_files) return -1;
    std::uint64_t catalogue = clusters_of(kCatRows + kCatRowBytes * rows);
    if (used + catalogue > capacity.clusters) return -1;
    return static_cast<std::int64_t>(capacity.clusters - used - catalogue);
  };
  for (std::size_t g = 0; g < set.files.size(); ++g) {
    const GameFile& f = set.files[g];
    while (next_break < set.breaks.size() && set.breaks[next_break] == g) {
      ++next_break;
      next_disk(f);
    }
    std::uint64_t offset = 0;
    while (true) {
      DiskPlan& d = disks[disk];
      std::uint64_t left = f.size - offset;
      std::int64_t free_clusters = room(d);
      if (free_clusters >= 0 && clusters_of(left) <= static_cast<std::uint64_t>(free_clusters)) {
        d.volumes.push_back({g, offset, left, volume_no++});
        used += clusters_of(left);
        break;
      }
      if (free_clusters > 0 && left > 0) {
        // The piece fills the disk; the rest continues under the same number on the next one.
        std::uint64_t piece = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(free_clusters) * fat::kSectorBytes, 0xFFFFFE00ull);
        d.volumes.push_back({g, offset, piece, volume_no});
        d.continues = true;
        offset += piece;
      }
      next_disk(f);
    }
  }
  return disks;
}

std::string volume_name(const GameSet& set, const Volume& v) {
  const std::string& name = set.files[v.game].name;
  char digits[4];
  VolumeDigits(digits, v.number);
  return name.substr(0, name.find('.')) + "." + digits;
}

std::vector<std::uint8_t> catalogue_bytes(const GameSet& set, const DiskPlan& disk) {
  std::vector<std::uint8_t> b(kCatRows + kCatRowBytes * disk.volumes.size(), 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(kCatFileCount, static_cast<std::uint32_t>(disk.volumes.size()));
  put16(kCatSplitMark, disk.continues ? kSplitContinues : 0);
  for (std::size_t i = 0; i < disk.volumes.size(); ++i) {
    const Volume& v = disk.volumes[i];
    const std::string& name = set.files[v.game].name;
    std::size_t dot = name.find('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    ext.resize(kExtBytes, '.');
    std::size_t row = kCatRows + kCatRowBytes * i;
    for (int k = 0; k < kExtBytes; ++k) b[row + kRowExt + k] = static_cast<std::uint8_t>(ext[k]);
    put16(row + kRowSize, static_cast<std::uint32_t>(v.size & 0xFFFF));
    put16(row + kRowSize + 2, static_cast<std::uint32_t>(v.size >> 16));
  }
  return b;
}

void write_set(const GameSet& set, const std::vector<DiskPlan>& plan, const fs::path& out,
               Output form, bool replace) {
  std::error_code ec;
  // A set is one kind of disk: images beside folders would make it two sets in one.
  DiskKinds there = disk_kinds(out);
  if (form == Output::kImages ? there.folders : there.images)
    throw ToolError(there.folders
                        ? msg::trf("%s: holds disk folders; images would mix two kinds of disk in "
                                   "one set (choose another OUT)",
                                   {out.string()})
                        : msg::trf("%s: holds disk images; folders would mix two kinds of disk in "
                                   "one set (choose another OUT)",
                                   {out.string()}));
  auto disk_name = [&](int k) {
    return "disk" + std::to_string(k + 1) + (form == Output::kImages ? ".img" : "");
  };
  // All refusals come before the first disk is written, so that a refused build changes
  // nothing.
  for (int k = 0; k < kDisksPerSet; ++k) {
    fs::path final_path = out / disk_name(k);
    // Any name there counts, a dangling link too: it is replaced only when asked.
    if (fs::symlink_status(final_path, ec).type() != fs::file_type::not_found) {
      if (!replace)
        throw ToolError(msg::trf("%s: exists (give --force to replace it)", {final_path.string()}));
      // A pipe at disk3 stops the build before disk1 is replaced.
      std::string err = form == Output::kImages
                            ? host_output::check_target(final_path.string())
                            : host_output::check_folder_target(final_path.string());
      if (!err.empty()) throw ToolError(err);
    }
    // "Disk 1" beside the disk1 written here would make OUT a folder of two disks 1.
    for (const fs::path& other : disks_numbered(out, k + 1, form == Output::kImages))
      if (other.filename() != disk_name(k))
        throw ToolError(msg::trf("%s: another disk %s; beside %s it would make two (move it away)",
                                 {other.string(), std::to_string(k + 1), disk_name(k)}));
  }
  if (std::string err = host_output::make_folders(out.string()); !err.empty()) throw ToolError(err);
  long long newest = 0;
  for (const auto& f : set.files) newest = std::max(newest, f.mtime);
  for (int k = 0; k < kDisksPerSet; ++k) {
    fs::path final_path = out / disk_name(k);
    const DiskPlan& d = plan[k];
    std::vector<fat::ImageFile> files;
    TempFolder temp;
    if (form == Output::kFolders) {
      if (std::string err =
              host_output::make_temp_folder(out.string(), "." + disk_name(k), &temp.path);
          !err.empty())
        throw ToolError(err);
    }
    auto add = [&](const std::string& name, std::vector<std::uint8_t> data, long long mtime) {
      if (form == Output::kImages) {
        files.push_back(
            {name, 0x20, fat::dos_time_of(mtime), fat::dos_date_of(mtime), std::move(data)});
      } else {
        // A folder disk holds the host names the emulated PC shows under these DOS names.
        std::string host = fat::dos_name_as_host(name);
        if (host.empty()) throw ToolError(fat::shown(name) + ": has no host file name");
        write_host(fs::path(temp.path) / host, data);
      }
    };
    add(catalogue_name(k), catalogue_bytes(set, d), newest);
    for (const Volume& v : d.volumes) {
      host::stop_if_signalled();
      const GameFile& g = set.files[v.game];
      add(volume_name(set, v), slice(g.host, v.offset, v.size), g.mtime);
    }
    if (form == Output::kImages) {
      std::vector<std::uint8_t> image;
      try {
        image = fat::write_floppy_image("DISK" + std::to_string(k + 1), files);
      } catch (const fat::FormatError& e) {
        throw ToolError(e.what());
      }
      write_host(final_path, image);
    } else {
      host::stop_if_signalled();
      if (std::string err = host_output::put_folder_in_place(temp.path, final_path.string());
          !err.empty())
        throw ToolError(err);
      temp.path.clear();
    }
  }
}

}  // namespace qdiskset
