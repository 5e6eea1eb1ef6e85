// SPDX-License-Identifier: GPL-2.0-or-later
// Host libraries opened the first time they are needed, so a run that never needs one never
// maps it (nor the dozens of libraries it brings along).
#pragma once

#include <string>

namespace pc {

// The library a part needs and the Debian package that ships it, for the one line we say
// when it is missing.
struct LibraryName {
  const char* soname;   // e.g. "libSDL2-2.0.so.0"
  const char* package;  // e.g. "libsdl2-2.0-0"
};

// The environment variable that makes every library load from DIR/soname instead of the
// system's search path: for a library installed elsewhere, and for tests of a missing one.
inline constexpr const char* kLibraryDirVariable = "QUORVEX_LIBRARY_DIR";

// An opened library stays mapped until the process ends: its threads, exit handlers and log
// hooks may outlive any object of ours.
class SharedLibrary {
 public:
  // Opens the library; false with a one-line reason naming the package when it cannot.
  bool open(const LibraryName& name, std::string* error);
  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // A symbol of the library or of a library it depends on; nullptr when there is none.
  void* symbol(const char* name) const;
  // Sets *out to the symbol's address; false with a one-line reason when it is missing.
  template <typename Function>
  bool find(const char* name, Function** out, std::string* error) const {
    void* found = symbol(name);
    *out = reinterpret_cast<Function*>(found);
    if (!found && error) *error = missing(name);
    return found != nullptr;
  }

 private:
  std::string missing(const char* symbol_name) const;

  void* handle_ = nullptr;
  LibraryName name_{};
};

}  // namespace pc
