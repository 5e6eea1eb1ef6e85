// SPDX-License-Identifier: GPL-2.0-or-later
// Host files written beside their target and renamed into place.
#include "outfile/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "shown/shown_text.h"

namespace host_output {
namespace {

// Renames within one folder, failing with EEXIST when the new name is taken.
int rename_no_replace(int dir_fd, const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
  // The page's file system has one process, so a check before the rename cannot race.
  struct stat st;
  if (::fstatat(dir_fd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(dir_fd, from, dir_fd, to);
#else
  return ::renameat2(dir_fd, from, dir_fd, to, RENAME_NOREPLACE);
#endif
}

// Swaps two names in one step; -1 where the kernel or the file system cannot.
int exchange(const char* from, int dir_fd, const char* to) {
#ifdef __EMSCRIPTEN__
  (void)from, (void)dir_fd, (void)to;
  errno = EINVAL;
  return -1;
#else
  return ::renameat2(AT_FDCWD, from, dir_fd, to, RENAME_EXCHANGE);
#endif
}

// Room for the random part and ".part" within a name's 255 bytes.
constexpr std::size_t kMaxBaseInTempName = 200;
constexpr int kNameAttempts = 100;

struct Split {
  std::string dir, base;
};

Split split(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string why(int err) {
  return std::strerror(err);
}

// Why base inside the folder cannot be replaced, or empty. A symbolic link is replaced as a
// name: nothing is written through it.
std::string refusal(int dir_fd, const std::string& base) {
  if (base.empty()) return "names a directory, not a file";
  struct stat st;
  if (::fstatat(dir_fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::string() : why(errno);
  if (S_ISLNK(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
  if (S_ISFIFO(st.st_mode)) return "is a named pipe, not a file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  // Read-only is the owner's word that the file stays, even for a user allowed to write it.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return "is read-only";
  if (::faccessat(dir_fd, base.c_str(), W_OK, AT_EACCESS) != 0)
    return "cannot be written (no permission)";
  return {};
}

// The system folder (/dev, /proc or /sys) that the folder open as fd is, or is inside, or
// empty. Their names are the system's: a /dev/stdout replaced by a file would break every
// program that writes to it.
std::string system_folder(int fd) {
  char link[40];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char real[4096];
  ssize_t n = ::readlink(link, real, sizeof real - 1);
  if (n <= 0) return {};
  std::string path(real, static_cast<std::size_t>(n));
  for (const char* root : {"/dev", "/proc", "/sys"})
    if (path.rfind(root, 0) == 0 &&
        (path.size() == std::strlen(root) || path[std::strlen(root)] == '/'))
      return root;
  return {};
}

std::string system_refusal(int fd) {
  std::string root = system_folder(fd);
  if (root.empty()) return {};
  return "is in " + root + ", whose names are the system's and never replaced (give a file name)";
}

// Opens the target's folder, or says why it cannot be written in.
std::string open_folder(const Split& s, int* fd) {
  *fd = ::open(s.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (*fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "the directory " + s.dir + " does not exist";
    return why(errno);
  }
  if (std::string r = system_refusal(*fd); !r.empty()) {
    ::close(*fd);
    *fd = -1;
    return r;
  }
  return {};
}

std::string check_in_folder(int dir_fd, const Split& s) {
  if (std::string r = refusal(dir_fd, s.base); !r.empty()) return r;
  if (::faccessat(dir_fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return "cannot be written (the directory is not writable)";
  return {};
}

// Why a folder cannot take base's place, or empty: a link or a folder there is replaced.
std::string folder_refusal(int dir_fd, const std::string& base) {
  struct stat st;
  if (::fstatat(dir_fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::string() : why(errno);
  if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return {};
  if (S_ISREG(st.st_mode)) return "is a file, not a folder";
  std::string r = refusal(dir_fd, base);
  if (std::size_t at = r.rfind("not a file"); at != std::string::npos)
    r.replace(at, std::string::npos, "not a folder");
  return r;
}

std::string random_suffix() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device device;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string s(8, 'x');
  for (char& c : s) c = kChars[pick(device)];
  return s;
}

}  // namespace

void ignore_file_size_signal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

std::string check_target(const std::string& path) {
  if (path.empty()) return "an empty file name";
  Split s = split(path);
  int fd = -1;
  std::string r = open_folder(s, &fd);
  if (r.empty()) r = check_in_folder(fd, s);
  if (fd >= 0) ::close(fd);
  return r.empty() ? r : path + ": " + r;
}

PendingFile::~PendingFile() {
  discard();
}

std::string PendingFile::open(const std::string& target, unsigned mode) {
  discard();
  if (target.empty()) return "an empty file name";
  Split s = split(target);
  if (std::string r = open_folder(s, &dir_fd_); !r.empty()) return r;
  if (std::string r = check_in_folder(dir_fd_, s); !r.empty()) {
    discard();
    return r;
  }
  target_ = target;
  base_ = s.base;
  return make_temp(s.dir, mode);
}

std::string PendingFile::open_at(const Place& place, unsigned mode) {
  discard();
  if (place.base.empty() || place.base.find('/') != std::string::npos)
    return "names no file in its folder";
  dir_fd_ = ::fcntl(place.dir_fd, F_DUPFD_CLOEXEC, 0);
  if (dir_fd_ < 0) return why(errno);
  std::string r = system_refusal(dir_fd_);
  if (r.empty()) r = check_in_folder(dir_fd_, {".", place.base});
  if (!r.empty()) {
    discard();
    return r;
  }
  target_ = place.path;
  base_ = place.base;
  return make_temp(split(place.path).dir, mode);
}

std::string PendingFile::make_temp(const std::string& dir_shown, unsigned mode) {
  std::string stem = base_.substr(0, kMaxBaseInTempName);
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temp_name_ = stem + "." + random_suffix() + ".part";
    fd = ::openat(dir_fd_, temp_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode & 0777));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    std::string r = why(errno);
    temp_name_.clear();
    discard();
    return r;
  }
  temp_path_ = (dir_shown == "/" ? "/" : dir_shown + "/") + temp_name_;
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    std::string r = why(errno);
    ::close(fd);
    discard();
    return r;
  }
  return {};
}

namespace {

struct Unflushed {
  int fd;
  std::string path;
};
std::vector<Unflushed>& unflushed() {
  static std::vector<Unflushed> files;
  return files;
}

}  // namespace

std::string PendingFile::commit() {
  return finish(true);
}

std::string PendingFile::commit_unflushed() {
  return finish(false);
}

std::string PendingFile::finish(bool flush_now) {
  if (!file_) return "the file was not opened";
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int kept = -1;  // the file, open for its flush later
  if (ok && !flush_now) kept = ::fcntl(fileno(file_), F_DUPFD_CLOEXEC, 0);
  if (ok && kept < 0) ok = ::fsync(fileno(file_)) == 0;  // now, or when no descriptor is left
  int err = errno;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    err = errno;
  }
  file_ = nullptr;
  std::string r = ok ? std::string() : why(err);
  // Something else may have been put at the target meanwhile: it is refused as before.
  if (r.empty()) r = refusal(dir_fd_, base_);
  if (r.empty() && ::renameat(dir_fd_, temp_name_.c_str(), dir_fd_, base_.c_str()) != 0)
    r = why(errno);
  if (r.empty()) temp_name_.clear();  // it is the target now
  if (kept >= 0) {
    if (r.empty())
      unflushed().push_back({kept, target_});
    else
      ::close(kept);
  }
  discard();
  return r;
}

std::string flush_committed() {
  std::string errors;
  for (const auto& f : unflushed()) {
    if (::fsync(f.fd) != 0)
      errors += (errors.empty() ? "" : "\n") + shown_text::shown(f.path) +
                ": cannot be written out: " + why(errno);
    ::close(f.fd);
  }
  unflushed().clear();
  return errors;
}

void PendingFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (dir_fd_ >= 0) {
    if (!temp_name_.empty()) ::unlinkat(dir_fd_, temp_name_.c_str(), 0);
    ::close(dir_fd_);
  }
  dir_fd_ = -1;
  temp_name_.clear();
  temp_path_.clear();
}

std::string replace_file(const std::string& path, const std::string& bytes, unsigned mode) {
  PendingFile out;
  std::string r = out.open(path, mode);
  if (r.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
    r = why(errno);
  if (r.empty()) r = out.commit();
  return r;
}

std::string write_file(const std::string& path, const std::string& bytes) {
  if (path.empty()) return "an empty file name";
  std::string r = replace_file(path, bytes);
  return r.empty() ? r : path + ": " + r;
}

namespace {

// Makes the folder base inside dir_fd and checks that what is there now is that folder, not a
// link put in its place meanwhile. EEXIST is returned as it is, for the caller to judge.
int make_one_folder(int dir_fd, const std::string& base) {
  if (::mkdirat(dir_fd, base.c_str(), 0777) != 0) return errno;
  int fd = ::openat(dir_fd, base.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ELOOP;
  ::close(fd);
  return 0;
}

std::string folder_error(int err) {
  if (err == ELOOP) return "was replaced by something else while it was made";
  return why(err);
}

}  // namespace

std::string make_folders(const std::string& path) {
  if (path.empty()) return "an empty folder name";
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    std::string upto = path.substr(0, pos);
    while (upto.size() > 1 && upto.back() == '/') upto.pop_back();
    if (upto.empty() || upto == "/") continue;
    int err = make_one_folder(AT_FDCWD, upto);
    if (err == EEXIST) {
      struct stat st;
      if (::stat(upto.c_str(), &st) != 0) return upto + ": " + why(errno);
      if (!S_ISDIR(st.st_mode)) return upto + ": is not a directory";
    } else if (err != 0) {
      return upto + ": cannot be created (" + folder_error(err) + ")";
    }
  }
  return {};
}

std::string make_temp_folder(const std::string& dir, const std::string& stem, std::string* made) {
  made->clear();
  int dir_fd = -1;
  if (std::string r = open_folder({dir, ""}, &dir_fd); !r.empty()) return dir + ": " + r;
  std::string name;
  int err = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && err == EEXIST; ++attempt) {
    name = stem.substr(0, kMaxBaseInTempName) + "." + random_suffix() + ".part";
    err = make_one_folder(dir_fd, name);
  }
  ::close(dir_fd);
  if (err != 0) return dir + ": a folder cannot be created in it (" + folder_error(err) + ")";
  *made = (dir == "/" ? "/" : dir + "/") + name;
  return {};
}

std::string check_folder_target(const std::string& path) {
  Split s = split(path);
  if (s.base.empty()) return path + ": names no folder";
  int fd = -1;
  std::string r = open_folder(s, &fd);
  if (r.empty()) r = folder_refusal(fd, s.base);
  if (fd >= 0) ::close(fd);
  return r.empty() ? r : path + ": " + r;
}

std::string put_folder_in_place(const std::string& temp, const std::string& target) {
  Split to = split(target);
  if (to.base.empty()) return target + ": names no folder";
  int dir_fd = -1;
  if (std::string r = open_folder(to, &dir_fd); !r.empty()) return target + ": " + r;
  std::string r;
  std::string old;  // the folder that was there, moved aside until the new one is in place
  struct stat st;
  if (::fstatat(dir_fd, to.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) r = why(errno);
  } else if (S_ISLNK(st.st_mode)) {
    if (::unlinkat(dir_fd, to.base.c_str(), 0) != 0) r = why(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Swapped in one step where the file system can, so the target is never missing; moved
    // aside and replaced otherwise, which a crash between the two renames leaves absent.
    if (exchange(temp.c_str(), dir_fd, to.base.c_str()) == 0) {
      std::error_code ec;  // temp now holds the old folder
      std::filesystem::remove_all(temp, ec);
      ::close(dir_fd);
      return {};
    }
    for (int attempt = 0; attempt < kNameAttempts && old.empty(); ++attempt) {
      std::string aside = to.base.substr(0, kMaxBaseInTempName) + "." + random_suffix() + ".old";
      if (rename_no_replace(dir_fd, to.base.c_str(), aside.c_str()) == 0)
        old = aside;
      else if (errno != EEXIST)
        break;
    }
    if (old.empty()) r = why(errno);
  } else {
    r = folder_refusal(dir_fd, to.base);
  }
  if (r.empty() && ::renameat(AT_FDCWD, temp.c_str(), dir_fd, to.base.c_str()) != 0) {
    r = why(errno);
    if (!old.empty()) ::renameat(dir_fd, old.c_str(), dir_fd, to.base.c_str());
    old.clear();
  }
  if (!old.empty()) {
    std::error_code ec;  // remove_all removes links inside as names, never what they point to
    std::filesystem::remove_all(to.dir + "/" + old, ec);
  }
  ::close(dir_fd);
  return r.empty() ? r : target + ": " + r;
}

std::string replace_link(const std::string& path, const std::string& target) {
  Split s = split(path);
  int dir_fd = -1;
  std::string r = open_folder(s, &dir_fd);
  if (r.empty()) r = refusal(dir_fd, s.base);
  std::string temp;
  for (int attempt = 0; r.empty() && attempt < kNameAttempts && temp.empty(); ++attempt) {
    std::string name = s.base.substr(0, kMaxBaseInTempName) + "." + random_suffix() + ".part";
    if (::symlinkat(target.c_str(), dir_fd, name.c_str()) == 0)
      temp = name;
    else if (errno != EEXIST || attempt + 1 == kNameAttempts)
      r = why(errno);
  }
  if (r.empty() && ::renameat(dir_fd, temp.c_str(), dir_fd, s.base.c_str()) != 0) r = why(errno);
  if (!r.empty() && !temp.empty()) ::unlinkat(dir_fd, temp.c_str(), 0);
  if (dir_fd >= 0) ::close(dir_fd);
  return r.empty() ? r : path + ": " + r;
}

}  // namespace host_output
