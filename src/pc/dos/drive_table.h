// SPDX-License-Identifier: GPL-2.0-or-later
// The drive table A..Z: what each drive is, what it holds, its current directory.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/media/host_directory.h"
#include "pc/media/medium.h"
#include "pc/options.h"

namespace pc {

enum class DriveKind { kNone, kFloppy, kFixed, kRedirected };
// BIOS floppy type codes (int 13h function 08h).
enum class FloppyType : std::uint8_t { k360K = 1, k1200K = 2, k720K = 3, k1440K = 4 };

struct Drive {
  DriveKind kind = DriveKind::kNone;
  FloppyType floppy_type = FloppyType::k1440K;
  std::vector<std::shared_ptr<Medium>> media;  // a floppy's list; one for the others
  std::vector<std::string> sources;            // as the command line named them
  int inserted = -1;                           // index into media, -1 when empty
  DosPath current_dir;

  std::shared_ptr<Medium> medium() const {
    return inserted >= 0 && inserted < static_cast<int>(media.size()) ? media[inserted] : nullptr;
  }
};

inline constexpr int kStartDrive = 25;  // Z:, which --hd (C..Y) and --floppy (A, B) never take
inline constexpr std::size_t kMaxPathChars = 64;  // "\DIR\DIR..." as DOS keeps it

class DriveTable {
 public:
  void reset();
  std::string configure(const MachineOptions& options);

  Drive& drive(int index) { return drives_[static_cast<std::size_t>(index)]; }
  bool exists(int index) const {
    return index >= 0 && index < 26 &&
           drives_[static_cast<std::size_t>(index)].kind != DriveKind::kNone;
  }
  int current() const { return current_; }
  void set_current(int index) { current_ = index; }
  int floppy_count() const;

 private:
  std::array<Drive, 26> drives_;
  int current_ = kStartDrive;
};

DriveTable& drive_table();

// A host folder (with that access) or a disk image as a floppy's medium; nullptr and a reason
// when it is neither.
std::shared_ptr<Medium> open_medium(const std::filesystem::path& path, HostAccess access,
                                    std::string* error);

// The media each source stands for, each with the name it is shown by: the folder or raw
// image itself (as given), an encoded floppy image decoded, or every disk of an archive
// ("given: member"); or why it is none of these. The sources' encoded images decode together.
struct SourceMedium {
  std::shared_ptr<Medium> medium;
  std::string source;
};
struct SourceMedia {
  std::vector<SourceMedium> media;  // empty when error says why
  std::string error;
};
std::vector<SourceMedia> open_media(const std::vector<std::filesystem::path>& paths,
                                    const std::vector<std::string>& given, HostAccess access);

// A DOS path taken apart: its drive and its components from the root.
struct ResolvedPath {
  // 0; 2 for a last component DOS cannot hold; 5 for a device name as the last component;
  // 3 for a path not found: a bad or device name before the last, ".." at the root, a path
  // over 64 characters, a drive that does not exist.
  std::uint16_t error = 0;
  int drive = 0;  // 0 = A
  DosPath path;
  bool ends_in_separator = false;  // "\QEL\A.\": a folder's path, naming no file in it
};
// The last component may hold '*' and '?' when wildcards is set.
ResolvedPath resolve_path(const char* dos_path, bool wildcards = false);
// A path the file calls take (open, create, delete, attributes, exec): as resolve_path, and
// one that ends in a separator is path not found (3), since it names no file.
ResolvedPath resolve_file_path(const char* dos_path);

}  // namespace pc
