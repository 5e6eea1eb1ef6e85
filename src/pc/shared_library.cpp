// SPDX-License-Identifier: GPL-2.0-or-later
// dlopen with our own messages: which library, which package, what the loader said.
#include "pc/shared_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace pc {

bool SharedLibrary::open(const LibraryName& name, std::string* error) {
  if (handle_) return true;
  std::string path = name.soname;
  const char* dir = std::getenv(kLibraryDirVariable);
  if (dir && *dir) path = std::string(dir) + "/" + name.soname;
  // Local: its symbols stay out of the process's global scope, where they could take the
  // place of another library's.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    if (error) {
      const char* why = ::dlerror();
      *error = std::string(name.soname) + " cannot be loaded; install the Debian package " +
               name.package + (why ? std::string(" (") + why + ")" : std::string());
    }
    return false;
  }
  name_ = name;
  return true;
}

void* SharedLibrary::symbol(const char* symbol_name) const {
  return handle_ ? ::dlsym(handle_, symbol_name) : nullptr;
}

std::string SharedLibrary::missing(const char* symbol_name) const {
  return std::string(name_.soname) + " has no " + symbol_name + "; install the Debian package " +
         name_.package + " of this system";
}

}  // namespace pc
