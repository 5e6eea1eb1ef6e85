// SPDX-License-Identifier: GPL-2.0-or-later
// A FAT disk image as a read-only medium: lookups by path, reading files, write protection.
// The image's format is fat::Volume's; this turns its answers into DOS's.
#include "pc/media/fat_image.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <unordered_map>

#include "fat/layout.h"
#include "fat/volume.h"
#include "images/fresh_pages.h"
#include "messages/messages.h"
#include "pc/dos.h"

namespace pc {
namespace {

// An entry as DOS reports it, with where its data starts.
struct FatEntry {
  DirEntry entry;
  // 0 in the entry locate makes up for the root.
  std::uint32_t first_cluster = 0;
};

// The upper-cased name is also the key that path lookups use. Attribute bits outside
// kDosAttributes are dropped, and a directory reports size 0 whatever its entry stores.
FatEntry as_dos(const fat::DirectoryEntry& e) {
  FatEntry f;
  f.entry.name = fat::upper_dos(e.name);
  f.entry.attributes = e.attributes & fat::kDosAttributes;
  f.entry.time = e.time;
  f.entry.date = e.date;
  f.entry.size = (e.attributes & fat::kDirectory) ? 0 : e.size;
  f.first_cluster = e.first_cluster;
  return f;
}

// An open file of the image. It shares ownership of the volume, so it stays readable after the
// medium object is gone, and it keeps its own cluster list, apart from the medium's caches.
class FatFile final : public MediumFile {
 public:
  FatFile(std::shared_ptr<const fat::Volume> volume, std::uint32_t first, std::uint32_t size)
      : volume_(std::move(volume)), first_(first), size_(size) {}

  std::uint32_t size() const override { return size_; }

  std::uint16_t read(std::uint32_t offset, void* buffer, std::uint32_t count,
                     std::uint32_t* done) override {
    *done = 0;
    // Reading at or past the end succeeds with no bytes. This also covers an empty file, whose
    // cluster chain is therefore never looked up.
    if (offset >= size_) return 0;
    // The check above keeps this subtraction from wrapping below zero.
    count = std::min(count, size_ - offset);
    if (count == 0) return 0;
    // The chain is fetched at the first read that needs data, so a damaged chain shows up here and
    // not when the file is opened. A failure is not remembered: the next read asks again.
    if (!chained_) {
      if (!volume_->chain(first_, &clusters_)) return dos::kGeneralFailure;
      chained_ = true;
    }
    const std::uint32_t cluster_bytes = volume_->cluster_bytes();
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Copies one cluster's share per round. With 1024-byte clusters, offset 1000 and count 100,
    // the first round takes 24 bytes from position 1000 of cluster 0 of the chain, the second 76
    // bytes from the start of cluster 1. On an error, done still tells how many bytes arrived
    // before it.
    while (*done < count) {
      std::uint32_t at = offset + *done;
      std::size_t index = at / cluster_bytes;
      if (index >= clusters_.size()) return dos::kGeneralFailure;  // the chain ends too soon
      std::uint32_t within = at % cluster_bytes;
      std::uint32_t n = std::min(count - *done, cluster_bytes - within);
      if (!volume_->read_cluster(clusters_[index], within, out + *done, n))
        return dos::kGeneralFailure;
      *done += n;
    }
    return 0;
  }

  std::uint16_t write(std::uint32_t, const void*, std::uint32_t, std::uint32_t* done) override {
    *done = 0;
    return dos::kWriteProtected;
  }
  std::uint16_t truncate(std::uint32_t) override { return dos::kWriteProtected; }

 private:
  std::shared_ptr<const fat::Volume> volume_;
  std::uint32_t first_, size_;
  bool chained_ = false;
  std::vector<std::uint32_t> clusters_;
};

class FatImage final : public Medium {
 public:
  FatImage(std::vector<std::uint8_t> bytes, std::string description)
      : volume_(std::make_shared<fat::Volume>(std::move(bytes))),
        description_(std::move(description)) {}

  std::uint16_t list(const DosPath& dir, std::vector<DirEntry>* out) override {
    out->clear();
    const Folder* folder = nullptr;
    if (std::uint16_t e = folder_at(dir, &folder)) return e;
    for (const auto& f : folder->entries) out->push_back(f.entry);
    return 0;
  }

  // The names' patterns are made once per directory: an installer looks each of its files up
  // by name, and each look-up would otherwise make every entry's again.
  std::uint16_t find(const DosPath& dir, const fat::FcbName& pattern,
                     std::vector<DirEntry>* out) override {
    out->clear();
    const Folder* folder = nullptr;
    if (std::uint16_t e = folder_at(dir, &folder)) return e;
    for (std::size_t i = 0; i < folder->entries.size(); ++i)
      if (fat::fcb_matches(pattern, folder->fcbs[i])) out->push_back(folder->entries[i].entry);
    return 0;
  }

  std::uint16_t stat(const DosPath& path, DirEntry* out) override {
    FatEntry f;
    std::uint16_t e = locate(path, &f);
    // The caller's entry is left untouched on failure.
    if (e == 0) *out = f.entry;
    return e;
  }

  std::uint16_t open(const DosPath& path, bool, std::unique_ptr<MediumFile>* out) override {
    FatEntry f;
    if (std::uint16_t e = locate(path, &f)) return e;
    if (path.empty() || (f.entry.attributes & (dos::FA_DIREC | dos::FA_LABEL)))
      return dos::kAccessDenied;
    // Opening for writing succeeds, as on a write-protected floppy; writing does not.
    *out = std::make_unique<FatFile>(volume_, f.first_cluster, f.entry.size);
    return 0;
  }

  std::uint16_t create(const DosPath& path, std::uint8_t, bool must_be_new,
                       std::unique_ptr<MediumFile>*) override {
    // The lookup decides the answer: an existing name gives kFileExists if it had to be new, a
    // missing parent directory or a damaged volume gives its own error, and the rest, a free name
    // included, is write-protected.
    FatEntry f;
    std::uint16_t e = locate(path, &f);
    if (e == 0 && must_be_new) return dos::kFileExists;
    if (e == dos::kPathNotFound || e == dos::kGeneralFailure) return e;
    return dos::kWriteProtected;
  }

  std::uint16_t remove(const DosPath& path) override { return refuse_existing(path); }
  std::uint16_t set_attributes(const DosPath& path, std::uint8_t) override {
    return refuse_existing(path);
  }
  std::uint16_t make_directory(const DosPath& path) override {
    FatEntry f;
    std::uint16_t e = locate(path, &f);
    // A name already taken, by a file or a directory, is refused before write protection comes
    // into it.
    if (e == 0) return dos::kAccessDenied;
    if (e != dos::kFileNotFound) return e;
    return dos::kWriteProtected;
  }

  std::uint16_t free_space(FreeSpace* out) override {
    if (!volume_->valid()) return dos::kGeneralFailure;
    out->bytes_per_sector = static_cast<std::uint16_t>(volume_->bytes_per_sector());
    out->sectors_per_cluster = static_cast<std::uint16_t>(volume_->sectors_per_cluster());
    // Counted at the first request and kept until the medium is taken out; the image never
    // changes, so the number stays right.
    if (!free_clusters_) free_clusters_ = volume_->free_clusters();
    out->free_clusters = *free_clusters_;
    out->total_clusters = volume_->cluster_count();
    return 0;
  }

  std::string host_path(const DosPath&) override { return {}; }
  std::string description() const override { return description_; }

  // Forgets what was cached, including directories marked as unreadable, so they are tried again
  // at the next use. Folder pointers from read_folder are invalid after this; files already open
  // are not affected.
  void taken_out() override {
    folders_.clear();
    free_clusters_.reset();
  }

 private:
  // A directory as read once while the medium is in its drive: its entries as DOS reports
  // them, and where the first entry of each name a path can reach (no label) is among them.
  struct Folder {
    std::vector<FatEntry> entries;
    std::vector<fat::FcbName> fcbs;  // each entry's name as find() matches it
    std::unordered_map<fat::DosName, std::size_t> by_name;
  };

  // The directory at a cluster (0: the root), read at its first use; null when it cannot be.
  const Folder* read_folder(std::uint32_t first_cluster) {
    auto found = folders_.find(first_cluster);
    if (found != folders_.end()) return found->second ? &*found->second : nullptr;
    std::optional<Folder>& slot = folders_[first_cluster];
    std::vector<fat::DirectoryEntry> stored;
    if (!volume_->read_directory(first_cluster, &stored)) return nullptr;  // kept as unreadable
    Folder& folder = slot.emplace();
    folder.entries.reserve(stored.size());
    folder.fcbs.reserve(stored.size());
    for (const auto& f : stored) {
      folder.entries.push_back(as_dos(f));
      folder.fcbs.push_back(fat::to_fcb(folder.entries.back().entry.name));
      if (!(f.attributes & fat::kLabel))
        folder.by_name.emplace(folder.entries.back().entry.name, folder.entries.size() - 1);
    }
    return &folder;
  }

  // The directory a path names, read; 3 when it is none, 31 when it cannot be read.
  std::uint16_t folder_at(const DosPath& dir, const Folder** out) {
    FatEntry d;
    if (std::uint16_t e = locate(dir, &d))
      return e == dos::kFileNotFound ? std::uint16_t{dos::kPathNotFound} : e;
    if (!(d.entry.attributes & dos::FA_DIREC)) return dos::kPathNotFound;
    *out = read_folder(d.first_cluster);
    return *out ? std::uint16_t{0} : std::uint16_t{dos::kGeneralFailure};
  }

  // The entry of a path; the root is a directory at cluster 0.
  std::uint16_t locate(const DosPath& path, FatEntry* out) {
    // Each lookup starts with this check, so a volume that is not valid answers kGeneralFailure to
    // it.
    if (!volume_->valid()) return dos::kGeneralFailure;
    FatEntry current;
    current.entry.name = "\\";
    current.entry.attributes = dos::FA_DIREC;
    // Each round looks up one component in the directory found by the round before. For a path of
    // two components, the first is sought in the root at cluster 0, the second in the directory at
    // the first one's cluster. An empty path skips the loop and yields the root entry itself.
    for (std::size_t i = 0; i < path.size(); ++i) {
      const bool last = i + 1 == path.size();
      // A file in the middle of a path cannot be entered.
      if (!(current.entry.attributes & dos::FA_DIREC)) return dos::kPathNotFound;
      const Folder* folder = read_folder(current.first_cluster);
      if (!folder) return dos::kGeneralFailure;
      // Compared exactly, so path components must already be upper case.
      auto it = folder->by_name.find(path[i]);
      // Only a missing last component is a missing file; create and make_directory rely on this to
      // tell a free name from a missing parent.
      if (it == folder->by_name.end()) return last ? dos::kFileNotFound : dos::kPathNotFound;
      current = folder->entries[it->second];
      // A sub-directory at cluster 0 is the root only when it is "..".
      if ((current.entry.attributes & dos::FA_DIREC) && current.first_cluster == 0)
        return dos::kGeneralFailure;
    }
    *out = current;
    return 0;
  }

  // For changes to something that must exist: a failed lookup is reported as such, and write
  // protection only when the entry is there.
  std::uint16_t refuse_existing(const DosPath& path) {
    FatEntry f;
    std::uint16_t e = locate(path, &f);
    return e ? e : std::uint16_t{dos::kWriteProtected};
  }

  std::shared_ptr<const fat::Volume> volume_;
  std::string description_;
  std::unordered_map<std::uint32_t, std::optional<Folder>> folders_;  // empty: unreadable
  std::optional<std::uint32_t> free_clusters_;
};

}  // namespace

// Does not check the image: one that is not a valid volume still gives a medium, whose lookups
// then fail with kGeneralFailure.
std::shared_ptr<Medium> make_fat_image(std::vector<std::uint8_t> bytes, std::string description) {
  return std::make_shared<FatImage>(std::move(bytes), std::move(description));
}

std::shared_ptr<Medium> open_fat_image(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = msg::tr("cannot read the disk image");
    return nullptr;
  }
  if (size > fat::kMaxImageBytes) {
    *error = msg::tr("the disk image is larger than 512 MB");
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes = images::fresh_bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    *error = msg::tr("cannot read the disk image");
    return nullptr;
  }
  return make_fat_image(std::move(bytes), path.string());
}

}  // namespace pc
