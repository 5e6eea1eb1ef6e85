// SPDX-License-Identifier: GPL-2.0-or-later
// One disk of a set, held in a host folder or in a FAT image, seen as DOS sees its root.
#include "disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

#include "fat/dos_name.h"
#include "fat/format_error.h"
#include "fat/layout.h"
#include "fat/set_disk_name.h"
#include "fat/shown_name.h"
#include "file_dates.h"
#include "host/stop_signals.h"
#include "host_files.h"
#include "images/disk_list.h"
#include "images/floppy_decoder.h"
#include "images/format.h"
#include "images/set_limits.h"
#include "install/catalogue.h"
#include "messages/messages.h"
#include "tool_error.h"

namespace qdiskset {
namespace fs = std::filesystem;

namespace {

// An image file, refused before it is read when larger than any image the program reads.
std::vector<std::uint8_t> read_image_file(const fs::path& p) {
  // read_bytes throws a plain runtime_error that already names the path; it becomes a ToolError
  // with the same text.
  try {
    return qtool::read_bytes(p.string(), fat::kMaxImageBytes);
  } catch (const std::runtime_error& e) {
    throw ToolError(e.what());
  }
}

// The name's extension, the part after its first dot, is ext.
bool has_extension(const DiskFile& f, const char* ext) {
  // The whole rest of the name must equal ext, so "000" matches QEL.000 but not QEL.0001.
  std::size_t dot = f.name.find('.');
  return dot != std::string::npos && f.name.compare(dot + 1, std::string::npos, ext) == 0;
}

bool is_image_name(const fs::path& p) {
  std::string ext = fat::ascii_lower(p.extension().string());
  return ext == ".img" || ext == ".ima";
}

}  // namespace

// Does not throw when the bytes are no readable FAT image: it returns a disk marked unusable that
// keeps the bytes and has the reason as its one fault, so a check can still report on it.
std::unique_ptr<Disk> Disk::from_image(std::vector<std::uint8_t> bytes, std::string where) {
  auto d = std::make_unique<Disk>();
  d->where_ = where;
  d->is_image_ = true;
  try {
    // bytes is passed without std::move because the catch branch still needs it.
    d->image_ = std::make_unique<fat::CheckedImage>(bytes, where);
  } catch (const fat::FormatError& e) {
    d->usable_ = false;
    d->unusable_bytes_ = std::move(bytes);
    std::string why = e.what();
    // The disk already knows where it is, so a message like "a.img: reason" is cut to "reason" for
    // a where of "a.img".
    if (why.rfind(where + ": ", 0) == 0) why.erase(0, where.size() + 2);
    d->faults_.push_back({"", why});
    return d;
  }
  d->faults_ = d->image_->faults();
  const auto& entries = d->image_->files();
  // The position i is stored as the file's index, and scan uses it to find the same entry in
  // image_->files(). The host name stays empty, as a file in an image has none.
  for (std::size_t i = 0; i < entries.size(); ++i)
    d->files_.push_back({fat::upper_dos(entries[i].entry.name),
                         entries[i].entry.attributes,
                         entries[i].entry.size,
                         "",
                         i,
                         entries[i].sound,
                         {},
                         dos_entry_time(entries[i].entry.date, entries[i].entry.time)});
  return d;
}

// The files are read from raw, the decoded sectors, while stored keeps the host file's bytes as
// they were before decoding.
std::unique_ptr<Disk> Disk::from_decoded(std::vector<std::uint8_t> raw,
                                         std::vector<std::uint8_t> stored, std::string where) {
  auto d = from_image(std::move(raw), std::move(where));
  d->stored_bytes_ = std::move(stored);
  return d;
}

bool is_archive_file(const fs::path& p) {
  return images::is_archive(images::format_of_file(p));
}

// An archive that cannot be read throws, but a disk in it without a usable FAT does not:
// from_image returns it with its fault.
std::vector<std::unique_ptr<Disk>> archive_disks(const fs::path& archive) {
  std::vector<images::RawDisk> raw;
  std::string why;
  if (!images::read_disks(archive, &raw, &why)) throw ToolError(archive.string() + ": " + why);
  std::vector<std::unique_ptr<Disk>> disks;
  for (auto& r : raw) {
    // The name must be made before the next line moves the bytes out of r, since disk_source is
    // given r whole.
    std::string where = images::disk_source(archive.string(), r);
    disks.push_back(Disk::from_image(std::move(r.bytes), where));
  }
  return disks;
}

// Opens a regular file as an image and a directory as a folder disk. For a file the order of tests
// matters: encoded floppies are decoded first, archives are refused, and the rest must have an
// image's name or be recognised as raw FAT.
std::unique_ptr<Disk> Disk::open(const fs::path& where) {
  std::error_code ec;
  if (fs::is_regular_file(where, ec)) {
    images::Format format = images::format_of_file(where);
    if (images::is_encoded_floppy(format)) {
      std::vector<std::uint8_t> stored, raw;
      try {
        stored = qtool::read_bytes(where.string(), images::kMaxFileBytes);
      } catch (const std::runtime_error& e) {
        throw ToolError(e.what());
      }
      std::string why;
      if (!images::decode_floppy(stored, format, &raw, &why))
        throw ToolError(msg::trf("%s: %s", {where.string(), why}));
      return from_decoded(std::move(raw), std::move(stored), where.string());
    }
    if (images::is_archive(format))
      throw ToolError(msg::trf("%s: an archive of disks; give it as the set", {where.string()}));
    // Either the name or the format is enough. A damaged .img therefore still goes to from_image,
    // which reports its faults, and is not turned away here as no disk.
    if (!is_image_name(where) && format != images::Format::kRawFat)
      throw ToolError(
          msg::trf("%s: not a disk (a folder, a .img/.ima image or an image of a "
                   "floppy format such as ImageDisk or TeleDisk)",
                   {where.string()}));
    return from_image(read_image_file(where), where.string());
  }
  if (!fs::is_directory(where, ec)) throw ToolError(msg::trf("%s: no such disk", {where.string()}));
  auto d = std::make_unique<Disk>();
  d->where_ = where.string();
  d->folder_ = pc::UniqueFd(::open(where.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  d->folder_root_ = fs::canonical(where, ec).string();
  fs::directory_iterator it(where, ec);
  if (ec || !d->folder_)
    throw ToolError(msg::trf("%s: cannot be read (%s)", {where.string(), ec.message()}));
  // The host names under each DOS name, as the emulated PC maps a host folder.
  std::map<fat::DosName, std::vector<std::string>> hosts;
  for (const auto& e : it) {
    std::string name = e.path().filename().string();
    // A host file whose name has no DOS form is left out of the disk without a fault.
    if (std::optional<fat::DosName> dos = fat::host_name_as_dos(name)) hosts[*dos].push_back(name);
  }
  for (auto& [dos, names] : hosts) {
    std::sort(names.begin(), names.end());  // the first in host order is the one it shows
    // O_PATH is enough for fstat and needs no read permission on the file, so an unreadable file
    // is still listed and fails only when it is read.
    pc::UniqueFd fd(pc::open_beneath(d->folder_.get(), d->folder_root_, names[0], O_PATH));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::vector<std::string> also(names.begin() + 1, names.end());
    // Host names that share a DOS name give one entry, named after the first and marked unsound.
    // The others go into also, which makes scan refuse the file.
    bool sound = also.empty();
    d->files_.push_back({dos, 0x20, static_cast<std::uint64_t>(st.st_size), names[0], 0, sound,
                         std::move(also), st.st_mtim});
  }
  return d;
}

// Falls back to the bytes from_image kept when the image was unusable. A folder disk has neither,
// so its result is empty.
const std::vector<std::uint8_t>& Disk::image_bytes() const {
  return image_ ? image_->bytes() : unusable_bytes_;
}

// Cuts the file at max_bytes without an error: with a limit of 128, a kept file of 300 bytes gives
// its first 128. A caller that must notice a longer file has to ask for one byte more than it
// accepts, as small_file does.
std::vector<std::uint8_t> Disk::read(const DiskFile& f, std::uint64_t max_bytes) const {
  if (const std::vector<std::uint8_t>* kept = small_file(f))
    return std::vector<std::uint8_t>(
        kept->begin(), kept->begin() + static_cast<std::ptrdiff_t>(
                                           std::min<std::uint64_t>(kept->size(), max_bytes)));
  std::vector<std::uint8_t> data;
  scan(f, max_bytes, [&](const std::uint8_t* bytes, std::size_t n) {
    data.insert(data.end(), bytes, bytes + n);
  });
  return data;
}

// A kept file arrives as a single block, even when it is empty, so take must accept a size of 0.
// Through scan an empty file makes no call at all.
std::uint64_t Disk::read_blocks(const DiskFile& f, const BlockSink& take) const {
  if (const std::vector<std::uint8_t>* kept = small_file(f)) {
    take(kept->data(), kept->size());
    return kept->size();
  }
  return scan(f, UINT64_MAX, take);
}

// A folder's file of a few KB (a catalogue, which every step of a check reads), read from the
// host once and kept; nullptr for any other.
const std::vector<std::uint8_t>* Disk::small_file(const DiskFile& f) const {
  // Files in an image are left to scan, which reads them from the image already held in memory.
  if (image_ || f.size > kKeptBytes) return nullptr;
  // The key is the address of f, not its name, so f must be an element of files_ and files_ must
  // not change once the disk is open. A copy of a DiskFile would not find the bytes kept for the
  // original.
  if (auto it = kept_.find(&f); it != kept_.end()) return &it->second;
  std::vector<std::uint8_t> data;
  // Asks for one byte over the limit to tell a file of exactly kKeptBytes, which is kept, from one
  // that has grown past it.
  scan(f, kKeptBytes + 1, [&](const std::uint8_t* bytes, std::size_t n) {
    data.insert(data.end(), bytes, bytes + n);
  });
  if (data.size() > kKeptBytes) return nullptr;  // it grew since the folder was listed
  return &kept_.emplace(&f, std::move(data)).first->second;
}

// A stop signal is taken between blocks, so a long check or copy ends at once.
std::uint64_t Disk::scan(const DiskFile& f, std::uint64_t max_bytes, const BlockSink& take) const {
  constexpr std::size_t kBlock = 65536;
  std::uint64_t done = 0;
  if (image_) {
    std::vector<std::uint8_t> data;
    try {
      // The image reads the file whole, so max_bytes limits only what is handed on, not what is
      // read.
      data = image_->read(image_->files()[f.index]);
    } catch (const fat::FormatError& e) {
      throw ToolError(e.what());
    }
    std::uint64_t end = std::min<std::uint64_t>(data.size(), max_bytes);
    // Hands on 150000 bytes as blocks of 65536, 65536 and 18928. With a limit of 0 or an empty
    // file, take is not called.
    for (; done < end; done += std::min<std::uint64_t>(kBlock, end - done)) {
      host::stop_if_signalled();
      take(data.data() + done,
           static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end - done)));
    }
    return done;
  }
  std::string path = where_ + "/" + f.host;
  if (!f.also.empty()) {
    std::string others;
    for (const auto& a : f.also) others += (others.empty() ? "" : ", ") + a;
    throw ToolError(
        msg::trf("%s: its DOS name %s is also that of %s there; the emulated PC opens "
                 "none of them",
                 {path, fat::shown(f.name), others}));
  }
  // The file may have changed since the folder was listed, so its type is checked again.
  // O_NONBLOCK keeps the open from hanging if a pipe has taken its place; fstat then refuses it.
  pc::UniqueFd fd(pc::open_beneath(folder_.get(), folder_root_, f.host,
                                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw ToolError(msg::trf("%s: cannot be opened", {path}));
  std::uint8_t buf[kBlock];
  // The loop trusts what read returns and not the listed size, so a file that has grown or shrunk
  // is read to its present end. The count returned is what take received.
  while (done < max_bytes) {
    host::stop_if_signalled();
    std::uint64_t want = std::min<std::uint64_t>(sizeof buf, max_bytes - done);
    ssize_t n = ::read(fd.get(), buf, static_cast<std::size_t>(want));
    // An interrupted read goes back to the top of the loop, where stop_if_signalled sees the
    // signal that caused it.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ToolError(msg::trf("%s: read error (%s)", {path, std::strerror(errno)}));
    if (n == 0) break;
    take(buf, static_cast<std::size_t>(n));
    done += static_cast<std::uint64_t>(n);
  }
  return done;
}

// The name may be given in either case. The pointer leads into files_ and lives no longer than the
// disk.
const DiskFile* Disk::find(const std::string& name) const {
  std::string want = fat::upper_dos(name);
  for (const auto& f : files_)
    if (f.name == want) return &f;
  return nullptr;
}

// Returns the first file in the order of files_ with the volume's digits as extension. Use
// count_volume to learn whether there are more. A number VolumeDigits refuses gives nullptr here
// and 0 there.
const DiskFile* Disk::find_volume(int volume_no) const {
  char digits[4];
  if (!VolumeDigits(digits, volume_no)) return nullptr;
  for (const auto& f : files_)
    if (has_extension(f, digits)) return &f;
  return nullptr;
}

int Disk::count_volume(int volume_no) const {
  char digits[4];
  if (!VolumeDigits(digits, volume_no)) return 0;
  return static_cast<int>(std::count_if(
      files_.begin(), files_.end(), [&](const DiskFile& f) { return has_extension(f, digits); }));
}

std::string catalogue_name(int disk_index) {
  return "DISK" + std::to_string(disk_index) + ".INF";
}

namespace {

// 1..3 for a name like disk1, DISK1.IMG, "Disk 1" or disk_01.ima (or an image of another
// format, found by its content: disk1.imd, disk1.td0 ...); 0 for any other name.
int disk_number(const fs::path& p, bool image) {
  std::string name = p.filename().string();
  if (image) {
    // The name is tested first, so the format of a .img or .ima file is not looked up.
    if (!is_image_name(p) && !images::is_encoded_floppy(images::format_of_file(p))) return 0;
    // The extension goes before the number is read: DISK1.IMG becomes disk1.
    name = fat::ascii_lower(p.stem().string());
  }
  int n = fat::set_disk_number(name);
  return n >= 1 && n <= kDisksPerSet ? n : 0;
}

// Slot k - 1 holds what was found for disk k. Each slot is a list because names such as disk1 and
// "Disk 1" give the same number, and locate_set has to name them all in its error.
struct Found {
  std::vector<fs::path> folders[kDisksPerSet], images[kDisksPerSet];
  bool any_folder = false, any_image = false;
};

// Sorts the folder's entries by disk number without judging them. Entries with no disk number are
// passed over, so a set folder may hold other files.
Found scan_set(const fs::path& folder) {
  Found f;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) throw ToolError(msg::trf("%s: cannot be read (%s)", {folder.string(), ec.message()}));
  for (const auto& e : it) {
    if (e.is_directory(ec)) {
      if (int k = disk_number(e.path(), false)) {
        f.folders[k - 1].push_back(e.path());
        f.any_folder = true;
      }
    } else if (e.is_regular_file(ec)) {
      if (int k = disk_number(e.path(), true)) {
        f.images[k - 1].push_back(e.path());
        f.any_image = true;
      }
    }
  }
  return f;
}

// Takes a copy in order to sort it: a directory is listed in no fixed order, and the message
// should read the same each time.
std::string names_of(std::vector<fs::path> paths) {
  std::sort(paths.begin(), paths.end());
  std::string out;
  for (const auto& p : paths) out += (out.empty() ? "\"" : ", \"") + p.filename().string() + "\"";
  return out;
}

}  // namespace

// Unlike locate_set, this accepts a folder holding both kinds and reports both. A path that is no
// folder gives an empty result and no error.
DiskKinds disk_kinds(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {};
  Found f = scan_set(folder);
  return {f.any_folder, f.any_image};
}

// number must be from 1 to kDisksPerSet; it is used as an index without a check. Several disks of
// one number are all returned, in the order the directory lists them.
std::vector<fs::path> disks_numbered(const fs::path& folder, int number, bool images) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {};
  Found f = scan_set(folder);
  return images ? f.images[number - 1] : f.folders[number - 1];
}

// Accepts a folder only when it holds exactly one disk for each number, all of one kind. Anything
// else throws, as a guess between two candidates could pick the wrong disk.
SetDisks locate_set(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw ToolError(msg::trf("%s: no such set folder", {folder.string()}));
  Found f = scan_set(folder);
  // Both kinds together are refused even when one of them is complete.
  if (f.any_folder && f.any_image) {
    std::vector<fs::path> folders, images;
    for (int k = 0; k < kDisksPerSet; ++k) {
      folders.insert(folders.end(), f.folders[k].begin(), f.folders[k].end());
      images.insert(images.end(), f.images[k].begin(), f.images[k].end());
    }
    throw ToolError(
        msg::trf("%s: holds disk folders (%s) and disk images (%s); a set is one kind "
                 "of disk, keep the other elsewhere",
                 {folder.string(), names_of(folders), names_of(images)}));
  }
  SetDisks set;
  // With no disk of either kind images is false, so the loop stops at disk 1 and its message
  // speaks of folders.
  set.images = f.any_image;
  for (int k = 0; k < kDisksPerSet; ++k) {
    const auto& found = set.images ? f.images[k] : f.folders[k];
    if (found.empty())
      throw ToolError(
          f.any_image
              ? msg::trf("%1$s: no disk %2$s in it (a disk%2$s.img image, or named like \"Disk "
                         "%2$s\")",
                         {folder.string(), std::to_string(k + 1)})
              : msg::trf("%1$s: no disk %2$s in it (a disk%2$s folder, or named like \"Disk "
                         "%2$s\")",
                         {folder.string(), std::to_string(k + 1)}));
    if (found.size() > 1)
      throw ToolError(msg::trf(
          "%s: %s disks %s in it (%s)",
          {folder.string(), std::to_string(found.size()), std::to_string(k + 1), names_of(found)}));
    // Pushed in the order of the numbers, so set.disks[0] is disk 1.
    set.disks.push_back(found[0]);
  }
  return set;
}

}  // namespace qdiskset
