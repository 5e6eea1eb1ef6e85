// SPDX-License-Identifier: GPL-2.0-or-later
// Host files written beside their target and renamed into place.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace host_output {
namespace {

// Room for the random part and ".part" within a name's 255 bytes.
constexpr std::size_t kMaxBaseInTempName = 200;
// Bounds the retries when a random name is already taken, so open() gives up with an error instead
// of looping for ever.
constexpr int kNameAttempts = 100;

// dir is never empty: a bare name gets "." and a name in the root gets "/", so it can be opened as
// it stands.
struct Split {
  std::string dir, base;
};

// Cuts at the last slash: "a/b/c" gives "a/b" and "c", "out.img" gives "." and "out.img". A path
// ending in a slash, such as "a/", leaves base empty, which refusal() turns down.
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
  // The entry itself is examined, not what a link points to. A name that does not exist yet is no
  // obstacle, so ENOENT counts as no refusal.
  if (::fstatat(dir_fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? std::string() : why(errno);
  // This comes before the permission tests, which would otherwise judge the link by its own mode
  // bits or follow it to its target.
  if (S_ISLNK(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
  if (S_ISFIFO(st.st_mode)) return "is a named pipe, not a file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  // Read-only is the owner's word that the file stays, even for a user allowed to write it.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return "is read-only";
  // A rename needs write permission on the folder alone, so without this test a file the user may
  // not write would still be replaced. AT_EACCESS asks for the effective user, as the later calls
  // do.
  if (::faccessat(dir_fd, base.c_str(), W_OK, AT_EACCESS) != 0)
    return "cannot be written (no permission)";
  return {};
}

// Opens the target's folder, or says why it cannot be written in.
std::string open_folder(const Split& s, int* fd) {
  *fd = ::open(s.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // O_PATH gives a handle that serves as the base of the *at calls and needs no read permission on
  // the folder. On failure *fd is -1, so callers have nothing to close.
  if (*fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "the directory " + s.dir + " does not exist";
    return why(errno);
  }
  return {};
}

std::string check_in_folder(int dir_fd, const Split& s) {
  if (std::string r = refusal(dir_fd, s.base); !r.empty()) return r;
  // Creating and renaming entries takes both write and search permission on the folder.
  if (::faccessat(dir_fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return "cannot be written (the directory is not writable)";
  return {};
}

std::string random_suffix() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device device;
  // sizeof counts the terminating NUL: 62 characters make 63, less 2 gives 61, the last valid
  // index.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string s(8, 'x');
  for (char& c : s) c = kChars[pick(device)];
  return s;
}

}  // namespace

// Asks the same questions as PendingFile::open but creates nothing. The answer can go stale, so
// opening and committing ask again.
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

// Errors come back without the path, for the caller to add. Whatever this object had pending is
// dropped first, so it can be used again.
std::string PendingFile::open(const std::string& target, unsigned mode) {
  discard();
  if (target.empty()) return "an empty file name";
  Split s = split(target);
  // The folder stays open until discard(), so the temporary file, the final check and the rename
  // all act in the same folder even if its path is renamed meanwhile.
  if (std::string r = open_folder(s, &dir_fd_); !r.empty()) return r;
  if (std::string r = check_in_folder(dir_fd_, s); !r.empty()) {
    discard();
    return r;
  }
  target_ = target;
  base_ = s.base;
  // 200 bytes of stem, a dot, 8 random characters and ".part" make at most 214 bytes.
  std::string stem = s.base.substr(0, kMaxBaseInTempName);
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temp_name_ = stem + "." + random_suffix() + ".part";
    // O_EXCL makes the call fail rather than open a file that exists, so nothing already in the
    // folder is overwritten.
    fd = ::openat(dir_fd_, temp_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
    // Another name helps only when this one is taken; other errors would just repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    std::string r = why(errno);
    // No file of ours exists under this name, and after EEXIST somebody else's does: the name must
    // be cleared before discard() would unlink it.
    temp_name_.clear();
    discard();
    return r;
  }
  temp_path_ = (s.dir == "/" ? "/" : s.dir + "/") + temp_name_;
  file_ = ::fdopen(fd, "wb");
  // Without a stream the descriptor is still ours to close. temp_name_ stays set, so discard()
  // removes the empty file.
  if (!file_) {
    std::string r = why(errno);
    ::close(fd);
    discard();
    return r;
  }
  return {};
}

// Flush, sync, close, check the target again, then rename: the target's name changes hands only
// after the contents were written without an error.
std::string PendingFile::commit() {
  if (!file_) return "the file was not opened";
  // fflush comes before fsync, which knows nothing of bytes still in the stream's buffer.
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(fileno(file_)) == 0;
  // Saved now because fclose may overwrite errno.
  int err = errno;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // fclose ends the stream even when it fails, so discard() must not close it a second time.
  file_ = nullptr;
  std::string r = ok ? std::string() : why(err);
  // Something else may have been put at the target meanwhile: it is refused as before.
  if (r.empty()) r = refusal(dir_fd_, base_);
  // Both names lie in one folder, so the rename replaces the old file in a single step.
  if (r.empty() && ::renameat(dir_fd_, temp_name_.c_str(), dir_fd_, base_.c_str()) != 0)
    r = why(errno);
  if (r.empty()) temp_name_.clear();  // it is the target now
  // After a failure temp_name_ is still set and the temporary file is removed here; after success
  // this just closes the folder.
  discard();
  return r;
}

// May be called in any state and repeatedly, since every member is reset. The unlink needs
// dir_fd_, so it precedes the close.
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

// On an early error the destructor of out removes the temporary file and the old target stays.
// Empty bytes write nothing and still commit, leaving an empty file.
std::string replace_file(const std::string& path, const std::string& bytes, unsigned mode) {
  PendingFile out;
  std::string r = out.open(path, mode);
  if (r.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
    r = why(errno);
  if (r.empty()) r = out.commit();
  return r;
}

std::string write_file(const std::string& path, const std::string& bytes) {
  // Tested here as well, so that the message does not begin with an empty path and a colon.
  if (path.empty()) return "an empty file name";
  std::string r = replace_file(path, bytes);
  return r.empty() ? r : path + ": " + r;
}

}  // namespace host_output
