// SPDX-License-Identifier: GPL-2.0-or-later
// Set folders, disk stacks by name, and the start-up word on missing media.
#include "host/floppy_media.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "fat/boot_sector.h"
#include "fat/set_disk_name.h"
#include "images/format.h"
#include "messages/messages.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// is_disk_image reads this much from the start of a file; a shorter file is not taken as an image.
constexpr std::size_t kBootSectorBytes = 512;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The error_code overloads make a missing or unreadable path count as false instead of throwing.
bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}
bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// An absolute path passes through unchanged, so paths that disks_of has already completed can come
// through here again.
fs::path from(const std::string& given, const pc::MachineOptions& o) {
  fs::path p(given);
  if (p.is_relative() && !o.invocation_dir.empty()) p = fs::path(o.invocation_dir) / p;
  return p;
}

// A disk of the set as a folder: its catalogue, diskN.inf, is in its root.
bool holds_catalogue(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = lower(it->path().filename().string());
    // The length is tested first, which keeps the index 4 and the substr within the name.
    // DISK1.INF fits; DISK10.INF, one character longer, does not.
    if (n.size() == 9 && n.rfind("disk", 0) == 0 &&
        std::isdigit(static_cast<unsigned char>(n[4])) && n.substr(5) == ".inf")
      return true;
  }
  return false;
}

// An image of a format found by its content (ImageDisk, TeleDisk ...), or an archive.
bool is_encoded_disk(const fs::path& p) {
  images::Format f = images::format_of_file(p);
  return images::is_encoded_floppy(f) || images::is_archive(f);
}

// A set folder's disks in order: entries named as set disks (disk1, DISK_2.IMG, "Disk 03"),
// folders, .img/.ima images or images of another format, of the kind disk 1 is (folders or
// images), from 1 up to the first number missing; empty when there is no disk 1. Of two names
// for one number the first in name order counts.
std::vector<fs::path> set_disks(const fs::path& dir) {
  if (holds_catalogue(dir)) return {};
  std::map<int, fs::path> folders, image_disks;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    bool folder = is_folder(it->path());
    std::string ext = lower(it->path().extension().string());
    int n = fat::set_disk_number(folder ? name : name.substr(0, name.size() - ext.size()));
    if (n == 0) continue;
    // An image's content is looked at only under a disk's name.
    if (!folder && ext != ".img" && ext != ".ima" && !is_encoded_disk(it->path())) continue;
    auto& kind = folder ? folders : image_disks;
    auto [at, fresh] = kind.try_emplace(n, it->path());
    if (!fresh && it->path().filename() < at->second.filename()) at->second = it->path();
  }
  // Disk 1 decides the kind: a folder and an image both named so, the first in name order.
  bool folder_first = folders.count(1) &&
                      (!image_disks.count(1) || folders[1].filename() < image_disks[1].filename());
  if (!folder_first && !image_disks.count(1)) return {};
  const auto& kind = folder_first ? folders : image_disks;
  std::vector<fs::path> disks;
  for (int n = 1; kind.count(n); ++n) disks.push_back(kind.at(n));
  return disks;
}

bool is_disk_image(const fs::path& p) {
  if (is_encoded_disk(p)) return true;  // refused when opened if it holds no FAT floppy
  std::ifstream in(p, std::ios::binary);
  std::uint8_t sector[kBootSectorBytes] = {};
  in.read(reinterpret_cast<char*>(sector), sizeof sector);
  if (in.gcount() != static_cast<std::streamsize>(sizeof sector)) return false;
  fat::Layout layout;
  return fat::read_layout(sector, sizeof sector, &layout).empty();
}

// Empty pieces are kept: "a,,b" gives three entries and an empty string gives one, so the result
// has at least one element.
std::vector<std::string> split_sources(const std::string& rest) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = rest.find(',', start);
    out.push_back(
        rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

}  // namespace

std::vector<std::string> disks_of(const std::string& host_path) {
  fs::path p(host_path);
  if (is_folder(p)) {
    std::vector<std::string> set;
    for (const auto& disk : set_disks(p)) set.push_back(disk.string());
    if (!set.empty()) return set;
  }
  std::vector<std::string> disks{host_path};
  bool folder = is_folder(p);
  std::string name = p.filename().string();
  std::size_t dot = folder ? std::string::npos : name.rfind('.');
  std::string stem = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
  // The last number in the name is the disk's; only a first disk finds the others.
  std::size_t end = stem.find_last_of("0123456789");
  if (end == std::string::npos) return disks;
  std::size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(stem[begin - 1]))) --begin;
  std::string digits = stem.substr(begin, end + 1 - begin);
  if (digits != "1" && digits != "01") return disks;
  int last = digits.size() == 1 ? 9 : 99;
  for (int n = 2; n <= last; ++n) {
    std::string number = std::to_string(n);
    if (number.size() < digits.size()) number = "0" + number;
    fs::path next = p.parent_path() / (stem.substr(0, begin) + number + stem.substr(end + 1) + ext);
    if (folder ? !is_folder(next) : !is_file(next)) break;
    disks.push_back(next.string());
  }
  return disks;
}

std::vector<std::string> settle_floppy_media(pc::MachineOptions& o) {
  std::vector<std::string> notes;
  for (auto& given : o.floppies) {
    if (given.size() < 3 || given[1] != '=') continue;  // the drive table says what is wrong
    std::string drive = given.substr(0, 1) + ":";
    std::vector<std::string> sources = split_sources(given.substr(2));
    if (sources.size() == 1 && !sources[0].empty()) {
      std::vector<std::string> disks = disks_of(from(sources[0], o).string());
      if (disks.size() > 1 || disks[0] != from(sources[0], o).string()) {
        std::string joined;
        for (const auto& d : disks) joined += (joined.empty() ? "" : ",") + d;
        given = given.substr(0, 2) + joined;
        sources = disks;
      }
    }
    for (const auto& s : sources) {
      fs::path p = from(s, o);
      bool fit = is_folder(p) ? holds_catalogue(p) : !is_file(p) || is_disk_image(p);
      if (!fit)
        notes.push_back(
            is_folder(p)
                ? msg::trf("--floppy %s %s is a folder without the disk catalogue (DISKn.INF) of "
                           "an install disk: give the install disks' images or folders, --floppy "
                           "%s=disk1.img",
                           {drive, s, given.substr(0, 1)})
                : msg::trf("--floppy %s %s is no disk image (no FAT boot sector): give the "
                           "install disks' images or folders, --floppy %s=disk1.img",
                           {drive, s, given.substr(0, 1)}));
    }
  }
  // The PC always has a drive A:, empty when nothing is given for it: a disk can still go in.
  bool drive_a = false;
  for (const auto& list : {o.floppies, o.floppy_types})
    for (const auto& given : list)
      drive_a |= !given.empty() && std::toupper(static_cast<unsigned char>(given[0])) == 'A';
  if (!drive_a) o.floppy_types.push_back("A=1.44M");
  if (o.floppies.empty())
    notes.push_back(
        msg::tr("drive A: is empty: give the install disks with --floppy A=disk1.img (disk2.img "
                "and disk3.img beside it are found by name), or drop a disk image onto the "
                "window"));
  if (o.hard_disks.empty())
    notes.push_back(
        msg::tr("no hard disk to install to: give one with --hd C=DIR (a host folder)"));
  return notes;
}

}  // namespace host
