// SPDX-License-Identifier: GPL-2.0-or-later
// A host folder as a DOS disk.
#include "pc/media/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "pc/dos.h"
#include "pc/media/host_file.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

// free_space counts in this unit and rounds down, so 100000 spare bytes are reported as 3
// clusters.
constexpr std::uint32_t kClusterBytes = 32768;  // 64 sectors of 512 bytes

// Shared by the whole process: rescan adds one listing for each folder it opens and one entry for
// each name readdir returns, "." and ".." included.
HostDirectoryReads reads;

// Reads the global errno, so it must be called before anything else can change it. EXDEV and
// ELOOP, which a confined lookup gives, end in the default as a general failure; callers that want
// "not found" or "access denied" for them test for those two first.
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

// Control bytes of a host path as \xNN, so a name cannot steer the terminal.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, fall below 0x20
    // and be escaped, which would break UTF-8 names.
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The root's rel is the empty string, so names in it get no leading slash. The result is a path
// for open_at and also the key of folders_ and dos_bits, so one file must always be spelled the
// same way.
std::string below(const std::string& rel, const std::string& host) {
  return rel.empty() ? host : rel + "/" + host;
}

// Expects the stat of a link's target, not of the link itself: a symbolic link is neither kind and
// would be hidden.
bool shown_kind(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);  // no fifos, devices or sockets
}

// Permission bits through the descriptor of a path lookup, which chmod(2) cannot take.
int chmod_fd(int path_fd, mode_t mode) {
  // The /proc name leads to the file already held open, so renaming or replacing the path in the
  // meantime cannot redirect the change. ENOENT is taken to mean that /proc is not there; other
  // errors are returned as they are.
  std::string proc = "/proc/self/fd/" + std::to_string(path_fd);
  if (::chmod(proc.c_str(), mode) == 0) return 0;
  if (errno != ENOENT) return -1;
  UniqueFd fd(::openat(path_fd, ".", O_RDONLY | O_CLOEXEC));  // no /proc: a directory only
  return fd ? ::fchmod(fd.get(), mode) : -1;
}

}  // namespace

HostDirectoryReads host_directory_reads() {
  return reads;
}

// canonical throws when the folder does not exist, but a failed open is not reported here: walk
// then answers a general failure. root_fd_ is opened from root_, so root_ has to be declared
// before it in the class. Without free_bytes, free_space asks the host file system.
HostDirectory::HostDirectory(const fs::path& root, std::optional<std::uint64_t> free_bytes,
                             HostAccess access)
    : root_(fs::canonical(root)),
      root_fd_(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      access_(access),
      state_(std::make_shared<State>()) {
  state_->budget = free_bytes;
}

// Answers 0 when writing is allowed, so callers use it both as the test and as the error.
// Operations that look a path up first ask for it afterwards, so a missing file is reported as
// missing on a protected disk too.
std::uint16_t HostDirectory::refusal() const {
  switch (access_) {
    case HostAccess::kWriteProtected:
      return dos::kWriteProtected;
    case HostAccess::kReadOnly:
      return dos::kAccessDenied;
    case HostAccess::kWritable:
      break;
  }
  return 0;
}

// Looks rel up from the drive's root, not from the folder that holds the name. A link that climbs
// with ".." therefore still works as long as it ends inside the root.
int HostDirectory::open_at(const std::string& rel, int flags, unsigned mode) const {
  return open_beneath(root_fd_.get(), root_.native(), rel, flags, mode);
}

// Rebuilds a folder's map from DOS names to host names. read stays false until the listing has
// reached its end, so a partial map is not used. The stamps come from st, taken before the
// listing, so a change made while reading shows up as a difference at the next index call.
void HostDirectory::rescan(int fd, const struct stat& st, Folder* f) {
  f->read = false;
  f->names.clear();
  // The folder's descriptor may be an O_PATH one, which cannot be listed, so "." is opened again
  // for reading through it.
  UniqueFd listing(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* dir = listing ? ::fdopendir(listing.get()) : nullptr;
  if (!dir) return;
  // The DIR owns the descriptor from here on and closedir closes it; keeping it in listing as well
  // would close it twice.
  listing.release();
  ++reads.listings;
  bool failed = false;
  for (;;) {
    // Only readdir's own errno tells a failed listing from its end: the name conversion
    // below leaves one behind for every name with no DOS form.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      failed = errno != 0;
      break;
    }
    ++reads.entries;
    std::string_view host = e->d_name;
    if (host == "." || host == "..") continue;
    auto dos_name = fat::host_name_as_dos(host);
    if (!dos_name) continue;
    auto [it, fresh] = f->names.try_emplace(std::move(*dos_name), Name{std::string(host)});
    if (fresh) continue;
    // The bytewise smallest name ends up in host whatever order readdir uses. With readme.txt
    // first and README.TXT second, the latter is added to twins and then swapped, leaving host
    // README.TXT and twins readme.txt. report_twins relies on this stable choice for its key.
    it->second.ambiguous = true;
    it->second.twins.emplace_back(host);
    if (host < it->second.host) std::swap(it->second.host, it->second.twins.back());
  }
  ::closedir(dir);
  if (failed) return;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->mtime = st.st_mtim;
  f->ctime = st.st_ctim;
  f->read = true;
}

// Returns the cached names while device, inode and both times still match, and lists the folder
// again otherwise; null when it could not be read. Device and inode catch another folder put in
// the same place. Dir and run_ keep the returned pointer, so entries of folders_ must stay at
// their address.
HostDirectory::Folder* HostDirectory::index(const std::string& rel, int fd, const struct stat& st) {
  Folder& f = folders_[rel];
  if (!f.read || f.dev != st.st_dev || f.ino != st.st_ino || !same_time(f.mtime, st.st_mtim) ||
      !same_time(f.ctime, st.st_ctim))
    rescan(fd, st, &f);
  return f.read ? &f : nullptr;
}

// Called after this class has changed a folder and entered the change in names: taking over the
// new times keeps index from listing the whole folder again. If the times cannot be read, the map
// is marked unread instead.
void HostDirectory::restamp(Dir& d) {
  struct stat st {};
  if (::fstat(d.fd, &st) != 0) {
    d.index->read = false;
    return;
  }
  d.index->mtime = st.st_mtim;
  d.index->ctime = st.st_ctim;
}

// Enters the first count components and leaves the folder reached in out, with its index ready.
// Callers pass path.size() for a directory itself and path.size() - 1 for the parent of the last
// name. For \A\B with count 2 it indexes the root, A and B, then returns at i == 2. out->fd is
// borrowed from root_fd_ for the root and otherwise belongs to out->owned.
std::uint16_t HostDirectory::walk(const DosPath& path, std::size_t count, Dir* out) {
  out->rel.clear();
  out->owned = UniqueFd();
  out->fd = root_fd_.get();
  struct stat st {};
  if (out->fd < 0 || ::fstat(out->fd, &st) != 0) return dos::kGeneralFailure;
  for (std::size_t i = 0;; ++i) {
    out->index = index(out->rel, out->fd, st);
    if (!out->index) return errno == EACCES ? dos::kAccessDenied : dos::kGeneralFailure;
    if (i == count) return 0;
    Found next;
    std::uint16_t e = child(*out, path[i], &next);
    // A missing component, or a file where a directory is needed, makes the path wrong rather than
    // the file missing.
    if (e == dos::kFileNotFound || (e == 0 && !next.directory)) return dos::kPathNotFound;
    if (e != 0) return e;
    UniqueFd fd(open_at(next.rel, O_PATH | O_DIRECTORY));
    if (!fd || ::fstat(fd.get(), &st) != 0) {
      // child saw the directory a moment ago; if it has gone since, or now leads out of the root,
      // that counts as a missing path.
      if (errno == ENOENT || errno == ENOTDIR || errno == EXDEV || errno == ELOOP)
        return dos::kPathNotFound;
      return errno_to_dos();
    }
    out->rel = std::move(next.rel);
    // The number must be taken before the move, which leaves fd at -1. Assigning owned then closes
    // the previous folder, no longer needed because next.rel starts at the root.
    out->fd = fd.get();
    out->owned = std::move(fd);
  }
}

// Finds one name in an indexed folder and fills out with its host name, path and stat. The second
// attempt is for a stale index: if readme.txt was renamed README.TXT, the first fstatat fails, the
// folder is listed again and the same DOS name then leads to the new file.
std::uint16_t HostDirectory::child(Dir& d, const fat::DosName& name, Found* out) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = d.index->names.find(name);
    if (it == d.index->names.end()) return dos::kFileNotFound;
    // Two host files under one DOS name: which one is meant is not the program's to guess,
    // so the user is asked (the disk-error dialogue) before anything is read or changed.
    if (it->second.ambiguous) {
      report_twins(d.rel, it->second);
      return dos::kGeneralFailure;
    }
    out->host = it->second.host;
    out->rel = below(d.rel, out->host);
    if (::fstatat(d.fd, out->host.c_str(), &out->st, AT_SYMLINK_NOFOLLOW) == 0) {
      // For a link, the stat of its target replaces the link's own, so size, time and kind are
      // those of the file it leads to.
      if (S_ISLNK(out->st.st_mode)) {
        UniqueFd fd(open_at(out->rel, O_PATH));
        if (!fd || ::fstat(fd.get(), &out->st) != 0) return dos::kFileNotFound;  // leaves
      }
      if (!shown_kind(out->st)) return dos::kFileNotFound;
      out->directory = S_ISDIR(out->st.st_mode);
      return 0;
    }
    if (errno != ENOENT) return errno_to_dos();
    // Gone behind the program's back within one tick of the folder's clock: read it again.
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) return errno_to_dos();
    // rescan is called directly because index could find the stamps unchanged and hand back the
    // same stale names.
    rescan(d.fd, st, d.index);
    if (!d.index->read) return dos::kGeneralFailure;
  }
  return dos::kFileNotFound;
}

std::uint16_t HostDirectory::locate(const DosPath& path, Dir* parent, Found* out) {
  // The root has no parent and no last component, and path.size() - 1 would wrap around, so it is
  // handled apart: parent is the root itself and out->host stays empty.
  if (path.empty()) {
    std::uint16_t e = walk(path, 0, parent);
    if (e) return e;
    out->rel.clear();
    out->directory = true;
    return ::fstat(parent->fd, &out->st) == 0 ? std::uint16_t{0} : errno_to_dos();
  }
  std::uint16_t e = walk(path, path.size() - 1, parent);
  if (e) return e;
  return child(*parent, path.back(), out);
}

void HostDirectory::report_twins(const std::string& rel, const Name& name) {
  // insert tells whether the key is new, so each clash is printed once however often the program
  // tries the name.
  if (!twins_reported_.insert(below(rel, name.host)).second) return;
  std::vector<std::string> paths{name.host};
  paths.insert(paths.end(), name.twins.begin(), name.twins.end());
  std::sort(paths.begin(), paths.end());
  std::string line;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Three names give "a, b and c": nothing before the first, a comma before the second, "and"
    // before the last. Two give "a and b".
    line += i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ";
    line += (root_ / below(rel, paths[i])).string();
  }
  std::fprintf(stderr,
               "quorvex-setup: %s differ only in case, so DOS sees one name and the program "
               "can use neither (move one away)\n",
               printable(line).c_str());
}

DirEntry HostDirectory::describe(const Found& f, const fat::DosName& name) const {
  DirEntry d;
  d.name = name;
  dos_time_stamp(f.st.st_mtime, &d.time, &d.date);
  if (!f.directory) {
    // DOS has 32 bits for a size, so larger files show the highest value instead of a wrapped one.
    d.size = f.st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(f.st.st_size);
    if (!(f.st.st_mode & S_IWUSR)) d.attributes |= dos::FA_RDONLY;
  }
  auto bits = state_->dos_bits.find(f.rel);
  // A file nobody has set attributes on shows as FA_ARCH. A value in dos_bits replaces that
  // default, so a cleared archive bit stays cleared.
  std::uint8_t kept = f.directory ? 0 : dos::FA_ARCH;
  if (bits != state_->dos_bits.end()) kept = bits->second;
  d.attributes |= kept;
  if (f.directory) d.attributes |= dos::FA_DIREC;
  return d;
}

std::unique_ptr<MediumFile> HostDirectory::make_file(int fd, const struct stat& st, bool writable) {
  // Handles on the same host file, known by device and inode, share one OpenSize. The map holds
  // weak pointers, so the size goes away with its last handle.
  auto& slot = state_->open_sizes[{st.st_dev, st.st_ino}];
  std::shared_ptr<OpenSize> size = slot.lock();
  if (!size) {
    size = std::make_shared<OpenSize>();
    slot = size;
  }
  size->bytes = static_cast<std::uint64_t>(st.st_size);  // the host's word when it is opened
  // Drops the records of files no longer open, so the map does not grow with each open. The
  // current one survives because size still holds it.
  for (auto it = state_->open_sizes.begin(); it != state_->open_sizes.end();)
    it = it->second.expired() ? state_->open_sizes.erase(it) : std::next(it);
  return std::make_unique<HostFile>(fd, std::move(size), state_, writable ? 0 : refusal());
}

std::uint16_t HostDirectory::list(const DosPath& dir, std::vector<DirEntry>* out) {
  // Eleven question marks fill the base and the extension, so find serves as the full listing.
  fat::FcbName all;
  all.fill('?');
  return find(dir, all, out);
}

std::uint16_t HostDirectory::find(const DosPath& dir, const fat::FcbName& pattern,
                                  std::vector<DirEntry>* out) {
  // A run of creates ends here, as in the other operations that reset run_; the next create walks
  // its path again.
  run_.reset();
  out->clear();
  Dir d;
  std::uint16_t e = walk(dir, dir.size(), &d);
  if (e) return e;
  // Sub-directories list "." and ".." first and the root has neither. Both entries carry the time
  // and attributes of the folder itself.
  if (!dir.empty()) {
    Found self;
    self.rel = d.rel;
    self.directory = true;
    if (::fstat(d.fd, &self.st) != 0) return errno_to_dos();
    for (const char* dots : {".", ".."})
      if (fat::fcb_matches(pattern, fat::to_fcb(dots))) out->push_back(describe(self, dots));
  }
  std::vector<const std::pair<const fat::DosName, Name>*> matches;
  for (const auto& entry : d.index->names)
    if (fat::fcb_matches(pattern, fat::to_fcb(entry.first))) matches.push_back(&entry);
  // Sorting by DOS name makes the order independent of the host's listing. matches points into the
  // index, so the folder must not be rescanned before the loop below is done.
  std::sort(matches.begin(), matches.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* m : matches) {
    Found f;
    f.host = m->second.host;
    f.rel = below(d.rel, f.host);
    // A file that vanished since the listing is left out instead of failing the whole search.
    if (::fstatat(d.fd, f.host.c_str(), &f.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(f.st.st_mode)) {
      UniqueFd fd(open_at(f.rel, O_PATH));
      if (!fd || ::fstat(fd.get(), &f.st) != 0) continue;  // a link that leaves the drive
    }
    if (!shown_kind(f.st)) continue;
    f.directory = S_ISDIR(f.st.st_mode);
    out->push_back(describe(f, m->first));
  }
  return 0;
}

std::uint16_t HostDirectory::stat(const DosPath& path, DirEntry* out) {
  run_.reset();
  Dir d;
  Found f;
  std::uint16_t e = locate(path, &d, &f);
  if (e != 0) return e;
  *out = describe(f, path.empty() ? fat::DosName("\\") : path.back());
  return 0;
}

std::uint16_t HostDirectory::open(const DosPath& path, bool write,
                                  std::unique_ptr<MediumFile>* out) {
  run_.reset();
  Dir d;
  Found f;
  std::uint16_t e = locate(path, &d, &f);
  if (e != 0) return e;
  if (f.directory || path.empty()) return dos::kAccessDenied;
  // The two kinds of protection differ here: a read-only folder refuses to open for writing, while
  // a write-protected one opens with O_RDONLY.
  if (write && access_ == HostAccess::kReadOnly) return dos::kAccessDenied;
  if (write && (describe(f, path.back()).attributes & dos::FA_RDONLY)) return dos::kAccessDenied;
  // A write-protected disk opens for writing, as a floppy does; its writes are refused.
  const bool writable = write && access_ == HostAccess::kWritable;
  // The name may have been replaced since locate looked: O_NONBLOCK keeps a fifo from blocking the
  // open, and O_NOCTTY keeps a terminal from becoming the controlling one. The fstat below then
  // checks what was really opened.
  UniqueFd fd(open_at(f.rel, (writable ? O_RDWR : O_RDONLY) | O_NOCTTY | O_NONBLOCK));
  if (!fd)
    return errno == EXDEV || errno == ELOOP ? std::uint16_t{dos::kFileNotFound} : errno_to_dos();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_to_dos();
  if (!S_ISREG(st.st_mode)) return dos::kFileNotFound;  // swapped for something else
  *out = make_file(fd.release(), st, writable);
  return 0;
}

std::uint16_t HostDirectory::finish_create(int raw_fd, const std::string& rel,
                                           std::uint8_t attributes,
                                           std::unique_ptr<MediumFile>* out) {
  // Takes ownership at once, so the early returns close the descriptor.
  UniqueFd fd(raw_fd);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_to_dos();
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  // Of the caller's bits, hidden and system are kept here and archive is added; read-only goes
  // into the host mode instead. FA_RDONLY | FA_HIDDEN thus stores FA_HIDDEN | FA_ARCH and sets
  // mode 0444.
  state_->dos_bits[rel] =
      static_cast<std::uint8_t>((attributes & (dos::FA_HIDDEN | dos::FA_SYSTEM)) | dos::FA_ARCH);
  if (attributes & dos::FA_RDONLY) ::fchmod(fd.get(), 0444);  // the handle itself stays writable
  *out = make_file(fd.release(), st, true);
  return 0;
}

std::optional<std::uint16_t> HostDirectory::create_in_run(const DosPath& path,
                                                          std::uint8_t attributes,
                                                          std::unique_ptr<MediumFile>* out) {
  // The short way for another new file in the folder of the last create: with a run in \QEL,
  // \QEL\A.DAT fits because it has one component more and the same beginning. nullopt is not an
  // error but sends create through its full lookup, which finds the proper answer.
  if (!run_ || path.size() != run_->folder.size() + 1 ||
      !std::equal(run_->folder.begin(), run_->folder.end(), path.begin()) || refusal())
    return std::nullopt;
  // A name the folder already has, or one the host cannot hold, takes the whole way.
  std::string host = fat::dos_name_as_host(path.back());
  if (host.empty() || !run_->index->read || run_->index->names.count(path.back()))
    return std::nullopt;
  std::string rel = below(run_->rel, host);
  // O_EXCL makes sure that a file already there is not touched, which is why this way needs no
  // must_be_new.
  int fd = open_at(rel, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return std::nullopt;  // gone, moved, or a name the index did not know
  // The name is entered so that a second create of it leaves the short way. The folder's stamps
  // are not renewed, unlike in create.
  run_->index->names[path.back()] = Name{host};
  return finish_create(fd, rel, attributes, out);
}

std::uint16_t HostDirectory::create(const DosPath& path, std::uint8_t attributes, bool must_be_new,
                                    std::unique_ptr<MediumFile>* out) {
  if (path.empty()) return dos::kAccessDenied;
  if (auto done = create_in_run(path, attributes, out)) return *done;
  run_.reset();
  // The loop repeats at most once, when the host has a name that the index lacked; the second pass
  // finds it as an existing file and applies the rules for one.
  for (int attempt = 0;; ++attempt) {
    Dir d;
    std::uint16_t e = walk(path, path.size() - 1, &d);
    if (e != 0) return e == dos::kGeneralFailure ? e : std::uint16_t{dos::kPathNotFound};
    Found existing;
    e = child(d, path.back(), &existing);
    if (e != 0 && e != dos::kFileNotFound) return e;
    UniqueFd fd;
    std::string rel;
    if (e == 0) {
      if (existing.directory) return dos::kAccessDenied;
      if (must_be_new) return dos::kFileExists;
      if (refusal()) return refusal();
      if (describe(existing, path.back()).attributes & dos::FA_RDONLY) return dos::kAccessDenied;
      rel = existing.rel;
      fd = UniqueFd(open_at(rel, O_RDWR | O_TRUNC | O_NOCTTY | O_NONBLOCK));
      if (!fd)
        return errno == EXDEV || errno == ELOOP ? std::uint16_t{dos::kAccessDenied}
                                                : errno_to_dos();
      // Truncating gave the old contents' space back; existing.st still holds the size from
      // before.
      if (state_->budget) *state_->budget += static_cast<std::uint64_t>(existing.st.st_size);
    } else {
      if (refusal()) return refusal();
      // New names take the host form of the DOS name (upper case, as DOS stores them).
      std::string host = fat::dos_name_as_host(path.back());
      if (host.empty()) return dos::kAccessDenied;  // no host form: a name this disk cannot hold
      // host is a single name opened in the folder already held, and O_EXCL with O_NOFOLLOW
      // refuses anything under that name, links included.
      fd = UniqueFd(
          ::openat(d.fd, host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!fd && errno == EEXIST && attempt == 0) {
        d.index->read = false;  // a name the index did not know: read the folder again
        continue;
      }
      if (!fd) return errno_to_dos();
      d.index->names[path.back()] = Name{host};
      restamp(d);
      rel = below(d.rel, host);
      // The next new files in this folder skip the walk (see CreateRun).
      run_ = CreateRun{DosPath(path.begin(), path.end() - 1), d.rel, d.index};
    }
    return finish_create(fd.release(), rel, attributes, out);
  }
}

std::uint16_t HostDirectory::remove(const DosPath& path) {
  run_.reset();
  Dir d;
  Found f;
  std::uint16_t e = locate(path, &d, &f);
  if (e != 0) return e;
  if (refusal()) return refusal();
  if (f.directory || path.empty()) return dos::kAccessDenied;
  // Described before the unlink, because the size is needed for the budget afterwards.
  DirEntry entry = describe(f, path.back());
  if (entry.attributes & dos::FA_RDONLY) return dos::kAccessDenied;
  // unlinkat never follows the name: a link swapped in is removed, not what it points to.
  if (::unlinkat(d.fd, f.host.c_str(), 0) != 0) return errno_to_dos();
  d.index->names.erase(path.back());
  restamp(d);
  // Otherwise a later file of the same name would inherit the old one's hidden or system bit.
  state_->dos_bits.erase(f.rel);
  if (state_->budget) *state_->budget += entry.size;
  return 0;
}

std::uint16_t HostDirectory::make_directory(const DosPath& path) {
  run_.reset();
  if (path.empty()) return dos::kAccessDenied;
  Dir d;
  std::uint16_t e = walk(path, path.size() - 1, &d);
  if (e != 0) return e == dos::kGeneralFailure ? e : std::uint16_t{dos::kPathNotFound};
  Found existing;
  e = child(d, path.back(), &existing);
  if (e == 0) return dos::kAccessDenied;
  if (e != dos::kFileNotFound) return e;
  if (refusal()) return refusal();
  std::string host = fat::dos_name_as_host(path.back());
  if (host.empty()) return dos::kAccessDenied;  // no host form, as for create
  if (::mkdirat(d.fd, host.c_str(), 0777) != 0) {
    // Something the index did not know holds the name. There is no second try as in create, since
    // an existing name means access denied here anyway; the next walk lists the folder again.
    if (errno == EEXIST) d.index->read = false;
    return errno_to_dos();
  }
  d.index->names[path.back()] = Name{host};
  restamp(d);
  return 0;
}

std::uint16_t HostDirectory::set_attributes(const DosPath& path, std::uint8_t attributes) {
  run_.reset();
  Dir d;
  Found f;
  std::uint16_t e = locate(path, &d, &f);
  if (e != 0) return e;
  if (refusal()) return refusal();
  if (path.empty() || (attributes & dos::FA_LABEL)) return dos::kAccessDenied;
  if ((attributes & dos::FA_DIREC) && !f.directory) return dos::kAccessDenied;
  std::uint8_t bits = attributes & (dos::FA_HIDDEN | dos::FA_SYSTEM | dos::FA_ARCH);
  if (f.directory) {
    bits |= attributes & dos::FA_RDONLY;  // kept for the run; the host folder stays writable
  } else {
    // O_PATH needs no read permission on the file, so the attributes of an unreadable one can
    // still be changed.
    UniqueFd fd(open_at(f.rel, O_PATH));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return errno_to_dos();
    if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, clearing it gives back the owner's alone:
    // 0664 becomes 0444 and then 0644.
    mode = (attributes & dos::FA_RDONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    // An unchanged mode skips chmod, so changing just the hidden bit also works on a file this
    // user does not own. dos_bits is written after this step, so a failed chmod leaves the old
    // bits.
    if (mode != (st.st_mode & 07777) && chmod_fd(fd.get(), mode) != 0) return errno_to_dos();
  }
  state_->dos_bits[f.rel] = bits;
  return 0;
}

std::uint16_t HostDirectory::free_space(FreeSpace* out) {
  struct statvfs vfs {};
  std::uint64_t total = 0, available = 0;
  if (::fstatvfs(root_fd_.get(), &vfs) == 0) {
    total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  }
  // A budget replaces the host's free space, and total is raised where needed so that a disk never
  // shows more free than it holds. A budget of 1000000 bytes gives 30 free clusters.
  if (state_->budget) {
    available = *state_->budget;
    if (total < available) total = available;
  }
  out->bytes_per_sector = 512;
  out->sectors_per_cluster = kClusterBytes / 512;
  auto clusters = [](std::uint64_t bytes) {
    std::uint64_t c = bytes / kClusterBytes;
    // Clamped because the cluster fields are filled with 32-bit values; a plain cast would make a
    // huge disk look small.
    return c > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(c);
  };
  out->free_clusters = clusters(available);
  out->total_clusters = clusters(total);
  return 0;
}

std::string HostDirectory::host_path(const DosPath& path) {
  run_.reset();
  Dir d;
  Found f;
  // Any failed lookup, two host files under one DOS name included, gives an empty string.
  if (locate(path, &d, &f) != 0) return {};
  return f.rel.empty() ? root_.string() : (root_ / f.rel).string();
}

}  // namespace pc
