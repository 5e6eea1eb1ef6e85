// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a DOS path or name: 8.3 checking and mapping, the directory-entry form, and
// path resolution and the calls that resolve (open, find, chdir) on a start directory and a
// host folder drive. Every answer is a DOS error or a path made of valid components.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "fat/dos_name.h"
#include "fuzz_machine.h"
#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/dos/drive_table.h"
#include "pc/stdio.h"

namespace {

const std::string& hard_disk() {
  static const std::string dir = [] {
    auto d = fuzz::start_dir() / "hd";
    std::filesystem::create_directories(d / "GAMES" / "QEL");
    fuzz::put_file("hd/GAMES/QEL/QEL1.EXE", nullptr, 0);
    fuzz::put_file("hd/CONFIG.INI", nullptr, 0);
    return d.string();
  }();
  return dir;
}

void check_names(std::string_view text) {
  for (bool wildcards : {false, true}) {
    auto name = fat::normalize_component(text, wildcards);
    if (!name) continue;
    if (name->empty() || name->size() > 12) __builtin_trap();
    fat::FcbName fcb = fat::to_fcb(*name);
    fat::fcb_matches(fcb, fcb);
    if (!wildcards) {
      if (fat::from_fcb(fcb) != *name) __builtin_trap();
      // A name with a host form is shown under that name again (unless it is a device).
      std::string host = fat::dos_name_as_host(*name);
      if (auto back = host.empty() ? std::nullopt : fat::host_name_as_dos(host);
          back && *back != *name)
        __builtin_trap();
    }
  }
  if (auto dos = fat::host_name_as_dos(text); dos && !fat::normalize_component(*dos, false))
    __builtin_trap();
  if (text.size() >= 11) {
    fat::FcbName stored;
    std::memcpy(stored.data(), text.data(), 11);
    fat::is_valid_entry_name(stored);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  check_names(text);

  fuzz::start_machine(false, hard_disk());
  const char* path = text.c_str();  // cut at the first NUL, as the program's strings are
  for (bool wildcards : {false, true}) {
    pc::ResolvedPath r = pc::resolve_path(path, wildcards);
    if (r.error != 0) continue;
    if (r.drive < 0 || r.drive > 25) __builtin_trap();
    for (const auto& c : r.path)
      if (!fat::normalize_component(c, wildcards)) __builtin_trap();
  }
  // The file calls' form differs only in refusing a path that ends in a separator.
  pc::ResolvedPath any = pc::resolve_path(path), file = pc::resolve_file_path(path);
  if (file.path != any.path ||
      (file.error != any.error &&
       (any.error != 0 || !any.ends_in_separator || file.error != dos::kPathNotFound)))
    __builtin_trap();
  if (dos::FILE* f = dos::fopen(path, "rb")) dos::fclose(f);
  dos::ffblk found;
  for (int more = dos::findfirst(path, &found, 0x16), n = 0; more == 0 && n < 64; ++n) {
    if (!std::memchr(found.ff_name, 0, sizeof found.ff_name)) __builtin_trap();
    more = dos::findnext(&found);
  }
  dos::chdir(path);
  return 0;
}
