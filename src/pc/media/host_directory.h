// A host folder seen as a DOS disk: 8.3 names in any case, the root as a boundary, attributes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>

#include "pc/media/medium.h"

namespace pc {

class HostDirectory final : public Medium {
 public:
  // root must name an existing directory. free_bytes fixes the free space: writes use it up
  // and a full disk writes fewer bytes; without it the host's free space counts.
  HostDirectory(const std::filesystem::path& root, std::optional<std::uint64_t> free_bytes);

  std::uint16_t list(const DosPath& dir, std::vector<DirEntry>* out) override;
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

  // Shared with the open files: the free-space budget and the attribute bits that a host
  // file system has no place for (hidden, system, archive), kept for the run.
  struct State {
    std::optional<std::uint64_t> budget;
    std::map<std::string, std::uint8_t> dos_bits;  // by host path
  };

 private:
  struct Found {
    std::filesystem::path host;
    bool directory = false;
  };
  // Walks the first `count` components; 0, or 3 for a missing or non-directory parent and
  // 2 for a missing last component.
  std::uint16_t locate(const DosPath& path, std::size_t count, Found* out);
  std::uint16_t find_child(const std::filesystem::path& dir, const DosName& name, Found* out);
  bool inside_root(const std::filesystem::path& p) const;
  DirEntry describe(const Found& f, const DosName& name) const;

  std::filesystem::path root_;
  std::shared_ptr<State> state_;
};

}  // namespace pc
