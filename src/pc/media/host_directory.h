// SPDX-License-Identifier: GPL-2.0-or-later
// A host folder seen as a DOS disk: 8.3 names in any case, the root as a boundary, attributes.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pc/media/beneath.h"
#include "pc/media/medium.h"

namespace pc {

// What the program may do to a host folder. A write-protected one answers as a floppy with
// its write-protect tab set (a critical error); a read-only one as a read-only network drive
// (access denied).
enum class HostAccess { kWritable, kWriteProtected, kReadOnly };

// How often host folders were read, over all of them: whole listings and the entries seen.
struct HostDirectoryReads {
  std::uint64_t listings = 0;
  std::uint64_t entries = 0;
};
HostDirectoryReads host_directory_reads();

class HostDirectory final : public Medium {
 public:
  // root must name an existing directory. free_bytes fixes the free space: writes use it up
  // and a full disk writes fewer bytes; without it the host's free space counts.
  HostDirectory(const std::filesystem::path& root, std::optional<std::uint64_t> free_bytes,
                HostAccess access = HostAccess::kWritable);

  std::uint16_t list(const DosPath& dir, std::vector<DirEntry>* out) override;
  std::uint16_t find(const DosPath& dir, const fat::FcbName& pattern,
                     std::vector<DirEntry>* out) override;
  std::uint16_t stat(const DosPath& path, DirEntry* out) override;
  std::uint16_t open(const DosPath& path, bool write, std::unique_ptr<MediumFile>* out) override;
  std::uint16_t create(const DosPath& path, std::uint8_t attributes, bool must_be_new,
                       std::unique_ptr<MediumFile>* out) override;
  std::uint16_t remove(const DosPath& path) override;
  std::uint16_t make_directory(const DosPath& path) override;
  std::uint16_t set_attributes(const DosPath& path, std::uint8_t attributes) override;
  std::uint16_t free_space(FreeSpace* out) override;
  std::string host_path(const DosPath& path) override;
  std::string description() const override { return root_.string(); }

  // The size every open handle of one host file shares, so each transfer is one host call.
  struct OpenSize {
    std::uint64_t bytes = 0;
  };
  // Shared with the open files: the free-space budget and the attribute bits that a host
  // file system has no place for (hidden, system, archive), kept for the run.
  struct State {
    std::optional<std::uint64_t> budget;
    std::map<std::string, std::uint8_t> dos_bits;  // by host path below the root
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<OpenSize>> open_sizes;
  };

 private:
  // One DOS name of a folder: its host entry, and whether more than one host entry (names
  // that differ only in case) answers to it.
  struct Name {
    Name() = default;
    explicit Name(std::string host_name) : host(std::move(host_name)) {}
    std::string host;
    bool ambiguous = false;
    std::vector<std::string> twins;  // the other host entries, when ambiguous
  };
  // What is known of a host folder, valid while the folder's own stamp is unchanged.
  struct Folder {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    bool read = false;
    std::unordered_map<fat::DosName, Name> names;
  };
  // A folder reached from the root: its path below the root, a descriptor, its index.
  struct Dir {
    std::string rel;
    UniqueFd owned;  // empty for the root, which the medium holds open itself
    int fd = -1;
    Folder* index = nullptr;
  };
  // An entry found in a folder.
  struct Found {
    std::string rel;
    std::string host;  // the entry's own host name
    bool directory = false;
    struct stat st {};
  };

  std::uint16_t refusal() const;
  Folder* index(const std::string& rel, int fd, const struct stat& st);
  void rescan(int fd, const struct stat& st, Folder* f);
  void restamp(Dir& d);
  // The folder of the first `count` components; 0, or 3 for a missing or non-directory one.
  std::uint16_t walk(const DosPath& path, std::size_t count, Dir* out);
  // One entry of a folder; 2 when there is none the program may see.
  std::uint16_t child(Dir& d, const fat::DosName& name, Found* out);
  // walk() and child() for a whole path; the root answers as a directory.
  std::uint16_t locate(const DosPath& path, Dir* parent, Found* out);
  DirEntry describe(const Found& f, const fat::DosName& name) const;
  // One line on standard error naming the host files of an ambiguous name, once a run.
  void report_twins(const std::string& rel, const Name& name);
  int open_at(const std::string& rel, int flags, unsigned mode = 0) const;
  std::unique_ptr<MediumFile> make_file(int fd, const struct stat& st, bool writable);

  // A new file in the folder of a run of creates, or std::nullopt to take the whole way.
  std::optional<std::uint16_t> create_in_run(const DosPath& path, std::uint8_t attributes,
                                             std::unique_ptr<MediumFile>* out);
  std::uint16_t finish_create(int fd, const std::string& rel, std::uint8_t attributes,
                              std::unique_ptr<MediumFile>* out);

  // The folder the last create() made a new file in, while creates follow one another (an
  // installer copying many files): the folder is looked up and checked once, not per file.
  // Each file is still created through the confined lookup from the root, so a link swapped
  // in on the way cannot lead out of the drive. Any other operation ends the run; its folder's
  // index is then read again, since the run did not keep its stamp.
  struct CreateRun {
    DosPath folder;
    std::string rel;
    Folder* index = nullptr;
  };
  std::optional<CreateRun> run_;

  std::filesystem::path root_;
  UniqueFd root_fd_;
  HostAccess access_;
  std::shared_ptr<State> state_;
  std::unordered_map<std::string, Folder> folders_;  // by host path below the root
  std::set<std::string> twins_reported_;             // by the first host path below the root
};

}  // namespace pc
