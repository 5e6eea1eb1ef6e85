// SPDX-License-Identifier: GPL-2.0-or-later
// Counting what an installation left in its folder.
#include "host/install_summary.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/shown_text.h"
#include "host/unfinished_install.h"
#include "messages/messages.h"

namespace host {

// Walks the folder tree as it stands at the end of an installation and builds one translated line
// from the number of files and their total size. A folder that cannot be opened sets the error
// code before the first step, so the line then reports zero files.
std::string install_summary(const std::string& folder) {
  namespace fs = std::filesystem;
  std::uintmax_t files = 0, bytes = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The marker is left out by its name at whatever depth it lies.
    if (it->path().filename() == kUnfinishedMarker || !it->is_regular_file(ec)) continue;
    ++files;
    bytes += it->file_size(ec);
  }
  const std::string n = std::to_string(files), size = std::to_string(bytes);
  return "quorvex-setup: " +
         (files == 1 ? msg::trf("installed into %s: %s file, %s bytes", {shown(folder), n, size})
                     : msg::trf("installed into %s: %s files, %s bytes", {shown(folder), n, size}));
}

}  // namespace host
