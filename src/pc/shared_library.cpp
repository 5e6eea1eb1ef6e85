// SPDX-License-Identifier: GPL-2.0-or-later
// dlopen with our own messages: which library, which package, what the loader said.
#include "pc/shared_library.h"
#include "messages/messages.h"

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
      *error = why ? msg::trf("%s cannot be loaded; install the Debian package %s (%s)",
                              {name.soname, name.package, why})
                   : msg::trf("%s cannot be loaded; install the Debian package %s",
                              {name.soname, name.package});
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
  return msg::trf("%s has no %s; install the Debian package %s of this system",
                  {name_.soname, symbol_name, name_.package});
}

}  // namespace pc
