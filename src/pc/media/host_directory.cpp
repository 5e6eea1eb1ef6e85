// A host folder as a DOS disk.
#include "pc/media/host_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos.h"
#include "pc/media/host_file.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

constexpr std::uint32_t kClusterBytes = 32768;  // 64 sectors of 512 bytes

bool host_stat(const fs::path& p, struct stat* st) {
  return ::stat(p.c_str(), st) == 0;
}

std::uint16_t errno_to_dos() {
  switch (errno) {
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
      return dos::kPathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case EROFS:
    case ENOSPC:
    case ENOTEMPTY:
      return dos::kAccessDenied;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    default:
      return dos::kGeneralFailure;
  }
}

}  // namespace

HostDirectory::HostDirectory(const fs::path& root, std::optional<std::uint64_t> free_bytes)
    : root_(fs::canonical(root)), state_(std::make_shared<State>()) {
  state_->budget = free_bytes;
}

bool HostDirectory::inside_root(const fs::path& p) const {
  std::error_code ec;
  fs::path real = fs::canonical(p, ec);
  if (ec) return false;
  auto r = root_.native(), s = real.native();
  return s == r || (s.size() > r.size() && s.compare(0, r.size(), r) == 0 &&
                    (r.back() == '/' || s[r.size()] == '/'));
}

std::uint16_t HostDirectory::find_child(const fs::path& dir, const DosName& name, Found* out) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return ec.value() == EACCES ? dos::kAccessDenied : dos::kGeneralFailure;
  std::string best;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string host = it->path().filename().string();
    auto dos_name = host_name_as_dos(host);
    if (!dos_name || *dos_name != name) continue;
    if (!best.empty() && host >= best) continue;  // case twins: the first in host order wins
    std::error_code kind_ec;
    if (it->is_symlink(kind_ec) && !inside_root(it->path())) continue;
    auto st = fs::status(it->path(), kind_ec);
    if (kind_ec || !(fs::is_regular_file(st) || fs::is_directory(st))) continue;  // no fifos
    best = host;
    out->host = it->path();
    out->directory = fs::is_directory(st);
  }
  if (ec) return dos::kGeneralFailure;
  return best.empty() ? dos::kFileNotFound : 0;
}

std::uint16_t HostDirectory::locate(const DosPath& path, std::size_t count, Found* out) {
  out->host = root_;
  out->directory = true;
  for (std::size_t i = 0; i < count; ++i) {
    if (!out->directory) return dos::kPathNotFound;
    Found next;
    std::uint16_t e = find_child(out->host, path[i], &next);
    if (e == dos::kFileNotFound) return i + 1 == count ? dos::kFileNotFound : dos::kPathNotFound;
    if (e != 0) return e;
    *out = next;
  }
  return 0;
}

DirEntry HostDirectory::describe(const Found& f, const DosName& name) const {
  DirEntry d;
  d.name = name;
  struct stat st {};
  if (host_stat(f.host, &st)) {
    dos_time_stamp(st.st_mtime, &d.time, &d.date);
    if (!f.directory) {
      d.size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
      if (!(st.st_mode & S_IWUSR)) d.attributes |= dos::FA_RDONLY;
    }
  }
  auto bits = state_->dos_bits.find(f.host.string());
  std::uint8_t kept = f.directory ? 0 : dos::FA_ARCH;
  if (bits != state_->dos_bits.end()) kept = bits->second;
  d.attributes |= kept;
  if (f.directory) d.attributes |= dos::FA_DIREC;
  return d;
}

std::uint16_t HostDirectory::list(const DosPath& dir, std::vector<DirEntry>* out) {
  out->clear();
  Found f;
  std::uint16_t e = locate(dir, dir.size(), &f);
  if (e != 0) return e == dos::kFileNotFound ? std::uint16_t{dos::kPathNotFound} : e;
  if (!f.directory) return dos::kPathNotFound;
  std::error_code ec;
  fs::directory_iterator it(f.host, ec);
  if (ec) return ec.value() == EACCES ? dos::kAccessDenied : dos::kGeneralFailure;
  std::map<DosName, std::string> names;  // DOS order; case twins: the first in host order
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string host = it->path().filename().string();
    auto dos_name = host_name_as_dos(host);
    if (!dos_name) continue;
    auto known = names.find(*dos_name);
    if (known == names.end() || host < known->second) names[*dos_name] = host;
  }
  if (ec) return dos::kGeneralFailure;
  if (!dir.empty()) {
    DirEntry dot = describe(f, ".");
    out->push_back(dot);
    dot.name = "..";
    out->push_back(dot);
  }
  for (const auto& [dos_name, host] : names) {
    Found child;
    if (find_child(f.host, dos_name, &child) != 0) continue;  // an escaping link, a fifo
    out->push_back(describe(child, dos_name));
  }
  return 0;
}

std::uint16_t HostDirectory::stat(const DosPath& path, DirEntry* out) {
  Found f;
  std::uint16_t e = locate(path, path.size(), &f);
  if (e != 0) return e;
  *out = describe(f, path.empty() ? DosName("\\") : path.back());
  return 0;
}

std::uint16_t HostDirectory::open(const DosPath& path, bool write,
                                  std::unique_ptr<MediumFile>* out) {
  Found f;
  std::uint16_t e = locate(path, path.size(), &f);
  if (e != 0) return e;
  if (f.directory || path.empty()) return dos::kAccessDenied;
  if (write && (describe(f, path.back()).attributes & dos::FA_RDONLY)) return dos::kAccessDenied;
  int fd = ::open(f.host.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return errno_to_dos();
  *out = std::make_unique<HostFile>(fd, state_);
  return 0;
}

std::uint16_t HostDirectory::create(const DosPath& path, std::uint8_t attributes, bool must_be_new,
                                    std::unique_ptr<MediumFile>* out) {
  if (path.empty()) return dos::kAccessDenied;
  Found parent;
  std::uint16_t e = locate(path, path.size() - 1, &parent);
  if (e != 0) return dos::kPathNotFound;
  if (!parent.directory) return dos::kPathNotFound;
  Found existing;
  e = find_child(parent.host, path.back(), &existing);
  if (e != 0 && e != dos::kFileNotFound) return e;
  int fd = -1;
  fs::path host;
  if (e == 0) {
    if (existing.directory) return dos::kAccessDenied;
    if (must_be_new) return dos::kFileExists;
    if (describe(existing, path.back()).attributes & dos::FA_RDONLY) return dos::kAccessDenied;
    std::uint32_t old_size = describe(existing, path.back()).size;
    host = existing.host;
    fd = ::open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (fd >= 0 && state_->budget) *state_->budget += old_size;
  } else {
    host = parent.host / dos_name_as_host(path.back());  // new names are upper case, as DOS stores them
    fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) return errno_to_dos();
  state_->dos_bits[host.string()] =
      static_cast<std::uint8_t>((attributes & (dos::FA_HIDDEN | dos::FA_SYSTEM)) | dos::FA_ARCH);
  if (attributes & dos::FA_RDONLY) ::fchmod(fd, 0444);  // the handle itself stays writable
  *out = std::make_unique<HostFile>(fd, state_);
  return 0;
}

std::uint16_t HostDirectory::remove(const DosPath& path) {
  Found f;
  std::uint16_t e = locate(path, path.size(), &f);
  if (e != 0) return e;
  if (f.directory || path.empty()) return dos::kAccessDenied;
  DirEntry d = describe(f, path.back());
  if (d.attributes & dos::FA_RDONLY) return dos::kAccessDenied;
  if (::unlink(f.host.c_str()) != 0) return errno_to_dos();
  state_->dos_bits.erase(f.host.string());
  if (state_->budget) *state_->budget += d.size;
  return 0;
}

std::uint16_t HostDirectory::make_directory(const DosPath& path) {
  if (path.empty()) return dos::kAccessDenied;
  Found parent;
  if (locate(path, path.size() - 1, &parent) != 0 || !parent.directory) return dos::kPathNotFound;
  Found existing;
  std::uint16_t e = find_child(parent.host, path.back(), &existing);
  if (e == 0) return dos::kAccessDenied;
  if (e != dos::kFileNotFound) return e;
  if (::mkdir((parent.host / dos_name_as_host(path.back())).c_str(), 0777) != 0) return errno_to_dos();
  return 0;
}

std::uint16_t HostDirectory::set_attributes(const DosPath& path, std::uint8_t attributes) {
  Found f;
  std::uint16_t e = locate(path, path.size(), &f);
  if (e != 0) return e;
  if (path.empty() || (attributes & dos::FA_LABEL)) return dos::kAccessDenied;
  if ((attributes & dos::FA_DIREC) && !f.directory) return dos::kAccessDenied;
  std::uint8_t bits = attributes & (dos::FA_HIDDEN | dos::FA_SYSTEM | dos::FA_ARCH);
  if (f.directory) {
    bits |= attributes & dos::FA_RDONLY;  // kept for the run; the host folder stays writable
  } else {
    struct stat st {};
    if (!host_stat(f.host, &st)) return errno_to_dos();
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & dos::FA_RDONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (mode != (st.st_mode & 07777) && ::chmod(f.host.c_str(), mode) != 0) return errno_to_dos();
  }
  state_->dos_bits[f.host.string()] = bits;
  return 0;
}

std::uint16_t HostDirectory::free_space(FreeSpace* out) {
  struct statvfs vfs {};
  std::uint64_t total = 0, available = 0;
  if (::statvfs(root_.c_str(), &vfs) == 0) {
    total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  }
  if (state_->budget) {
    available = *state_->budget;
    if (total < available) total = available;
  }
  out->bytes_per_sector = 512;
  out->sectors_per_cluster = kClusterBytes / 512;
  auto clusters = [](std::uint64_t bytes) {
    std::uint64_t c = bytes / kClusterBytes;
    return c > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(c);
  };
  out->free_clusters = clusters(available);
  out->total_clusters = clusters(total);
  return 0;
}

std::string HostDirectory::host_path(const DosPath& path) {
  Found f;
  if (locate(path, path.size(), &f) != 0) return {};
  return f.host.string();
}

}  // namespace pc
