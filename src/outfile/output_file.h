// SPDX-License-Identifier: GPL-2.0-or-later
// The one way a file outside the emulated drives is written: a fresh temporary beside the
// target, renamed over it only when the target is absent or a plain file.
#pragma once

#include <cstdio>
#include <string>

namespace host_output {

// A write past the file-size limit (ulimit -f) then fails with EFBIG, as on a full disk,
// instead of killing the process with SIGXFSZ: the writer reports it and removes its
// temporary. Every program calls it first.
void ignore_file_size_signal();

// Empty when path may be written, else one line "path: why". A path may be written when its
// folder exists and is writable and the name is absent, a regular file that is not read-only
// (not even for root), or a symbolic link (the link itself is replaced; what it points to is left
// alone). Creates nothing.
std::string check_target(const std::string& path);

// Where a file goes when its folder is already open: the folder's descriptor (the caller
// keeps it), the file's name in it, and the path that messages show.
struct Place {
  int dir_fd = -1;
  std::string base;
  std::string path;
};

// A file being written. open() makes a new temporary in the target's folder (exclusive create,
// never through a symbolic link, under a random name); commit() renames it over the target.
// Until then the target is untouched, and a file that is dropped leaves nothing behind.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Checks the target as check_target does and creates the temporary with the permission
  // bits of mode (less the umask). Empty, or the reason (without the path, so that callers can
  // say what they were writing).
  std::string open(const std::string& target, unsigned mode = 0666);
  // The same in a folder already open: what is made and renamed stays in that very folder,
  // whatever is done meanwhile to the path that led to it.
  std::string open_at(const Place& place, unsigned mode = 0666);
  // The temporary, open for writing and seeking (nullptr when not open).
  std::FILE* stream() const { return file_; }
  const std::string& temp_path() const { return temp_path_; }
  bool is_open() const { return file_ != nullptr; }
  // Writes everything out and puts the file in the target's place, after checking the target
  // once more. On failure the temporary is removed and the target is left as it was. Empty, or
  // the reason.
  std::string commit();
  // As commit(), but without waiting for the data to reach the disk: the file is in its place
  // at once, and flush_committed() waits for every such file together. A run that writes
  // many files (a run script's snaps) then waits for the disk once instead of once a file.
  std::string commit_unflushed();
  // Closes and removes the temporary; the target stays as it was.
  void discard();

 private:
  std::string finish(bool flush_now);
  std::string make_temp(const std::string& dir_shown, unsigned mode);

  std::string target_, temp_path_, temp_name_, base_;
  std::FILE* file_ = nullptr;
  int dir_fd_ = -1;
};

// Waits until every file put in place by commit_unflushed() since the last call is on the
// disk. Empty, or one line "path: why" for each one that could not be written out, its path
// shown escaped.
std::string flush_committed();

// Writes bytes to path through a PendingFile. Empty, or the reason (without the path).
std::string replace_file(const std::string& path, const std::string& bytes, unsigned mode = 0666);
// The same, with a reason that is one line naming path.
std::string write_file(const std::string& path, const std::string& bytes);

// Folders are made the same way: nothing is ever created through a link planted where a new
// folder goes.

// Makes the folder path and any missing folders above it. A folder that is already there may
// be reached through a link (the user named it); each one made here is checked to be the
// directory just made. Empty, or one line "path: why".
std::string make_folders(const std::string& path);

// Makes a new, empty folder inside dir under a random name starting with stem, for filling
// before it is put in place; *made receives its path. Empty, or one line "dir: why".
std::string make_temp_folder(const std::string& dir, const std::string& stem, std::string* made);

// Empty when put_folder_in_place could put a folder at path (nothing there, a link, a
// folder), else one line "path: why". Changes nothing.
std::string check_folder_target(const std::string& path);

// Puts the folder temp at target, in the same folder. A link at target is replaced itself; a
// directory there is replaced with all it holds, swapped with temp in one rename where the
// file system can (so target is never missing, even if the process dies), else moved aside
// first; anything else is refused and temp is left as it is. Empty, or one line "target: why".
std::string put_folder_in_place(const std::string& temp, const std::string& target);

// Puts a symbolic link to target at path: a new link under a random name beside it, renamed
// over path. A link or a plain file there is replaced; anything else is refused. Empty, or
// one line "path: why".
std::string replace_link(const std::string& path, const std::string& target);

}  // namespace host_output
