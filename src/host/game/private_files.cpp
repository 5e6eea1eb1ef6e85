// SPDX-License-Identifier: GPL-2.0-or-later
// The per-user folder and the one way files are written into it.
#include "host/game/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "messages/messages.h"
#include "outfile/output_file.h"

namespace host::game {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();  // relative ones are ignored
}

}  // namespace

std::string untrusted_folder(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return msg::trf("%s: is not a folder of this user's", {dir});
  // As ssh does with its folder: what others may change is not ours to trust.
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return msg::trf("%1$s: group or others may write in it (chmod 700 %1$s)", {dir});
  return {};
}

namespace {

// Makes dir (and, with parents, the folders above it) and checks that it is ours.
bool own_folder(const std::string& dir, bool parents, std::string* error) {
  if (parents) {
    for (std::size_t pos = 1; (pos = dir.find('/', pos)) != std::string::npos; ++pos)
      if (::mkdir(dir.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = msg::trf("%s: cannot be made: %s", {dir, std::strerror(errno)});
    return false;
  }
  *error = untrusted_folder(dir);
  return error->empty();
}

}  // namespace

std::string private_folder(std::string* error, std::string* origin) {
  std::string base = env("XDG_RUNTIME_DIR"), from = "XDG_RUNTIME_DIR";
  bool parents = false;
  if (base.empty()) {
    base = env("XDG_CACHE_HOME");
    from = "XDG_CACHE_HOME";
    if (base.empty() && !env("HOME").empty()) {
      base = env("HOME") + "/.cache";
      from = "HOME";
    }
    parents = true;
  }
  if (origin) *origin = from;
  if (base.empty()) {
    *error = msg::tr(
        "no folder for our files: neither XDG_RUNTIME_DIR, XDG_CACHE_HOME nor HOME is "
        "set");
    return {};
  }
  std::string dir = base + "/quorvex-setup";
  if (!own_folder(dir, parents, error)) return {};
  return dir;
}

bool write_file_safely(const std::string& path, const std::string& bytes, std::string* error) {
  // The one writer of files outside the drives; ours are for this user alone.
  std::string why = host_output::replace_file(path, bytes, 0600);
  if (!why.empty()) *error = msg::trf("%s: cannot be written: %s", {path, why});
  return why.empty();
}

}  // namespace host::game
