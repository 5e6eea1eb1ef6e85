// One disk of a set, held in a host folder or in a FAT image, seen as DOS sees its root.
#include "disk.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "dos_name.h"
#include "install/catalogue.h"
#include "tool_error.h"

namespace qdiskset {
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_host_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw ToolError(p.string() + ": cannot be opened");
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError(p.string() + ": read error");
  return data;
}

// The name's extension, the part after its first dot, is ext.
bool has_extension(const DiskFile& f, const char* ext) {
  std::size_t dot = f.name.find('.');
  return dot != std::string::npos && f.name.compare(dot + 1, std::string::npos, ext) == 0;
}

bool is_image(const fs::path& p) {
  std::string ext = lower(p.extension().string());
  return ext == ".img" || ext == ".ima";
}

}  // namespace

std::unique_ptr<Disk> Disk::from_image(std::vector<std::uint8_t> bytes, std::string where) {
  auto d = std::make_unique<Disk>();
  d->where_ = where;
  d->image_ = std::make_unique<FatImage>(std::move(bytes), where);
  const auto& entries = d->image_->files();
  for (std::size_t i = 0; i < entries.size(); ++i)
    d->files_.push_back({upper(entries[i].name), entries[i].attributes, entries[i].size, "", i});
  return d;
}

std::unique_ptr<Disk> Disk::open(const fs::path& where) {
  std::error_code ec;
  if (fs::is_regular_file(where, ec)) {
    if (!is_image(where))
      throw ToolError(where.string() + ": not a disk (a folder or a .img/.ima image)");
    return from_image(read_host_file(where), where.string());
  }
  if (!fs::is_directory(where, ec)) throw ToolError(where.string() + ": no such disk");
  auto d = std::make_unique<Disk>();
  d->where_ = where.string();
  d->folder_ = where;
  fs::directory_iterator it(where, ec);
  if (ec) throw ToolError(where.string() + ": cannot be read (" + ec.message() + ")");
  for (const auto& e : it) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || !valid_dos_name(name)) continue;
    std::uint64_t size = e.file_size(ec);
    if (ec) continue;
    d->files_.push_back({upper(name), 0x20, size, name, 0});
  }
  std::sort(d->files_.begin(), d->files_.end(),
            [](const DiskFile& a, const DiskFile& b) { return a.name < b.name; });
  return d;
}

std::vector<std::uint8_t> Disk::read(const DiskFile& f) const {
  if (image_) return image_->read(image_->files()[f.index]);
  return read_host_file(folder_ / f.host);
}

const DiskFile* Disk::find(const std::string& name) const {
  std::string want = upper(name);
  for (const auto& f : files_)
    if (f.name == want) return &f;
  return nullptr;
}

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

std::vector<fs::path> resolve_set(const std::vector<std::string>& args) {
  if (args.size() == 3) return {args[0], args[1], args[2]};
  if (args.size() != 1) throw ToolError("give a set folder or three disks");
  fs::path set = args[0];
  std::error_code ec;
  if (!fs::is_directory(set, ec)) throw ToolError(set.string() + ": no such set folder");
  std::vector<fs::path> disks;
  for (int k = 1; k <= kDisksPerSet; ++k) {
    fs::path found;
    for (const char* form : {"disk%d", "disk%d.img", "disk%d.ima", "DISK%d", "DISK%d.IMG"}) {
      char name[16];
      std::snprintf(name, sizeof name, form, k);
      if (fs::exists(set / name, ec)) {
        found = set / name;
        break;
      }
    }
    if (found.empty())
      throw ToolError(set.string() + ": no disk" + std::to_string(k) + " (folder or .img) in it");
    disks.push_back(found);
  }
  return disks;
}

}  // namespace qdiskset
