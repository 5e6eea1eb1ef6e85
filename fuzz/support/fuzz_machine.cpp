// SPDX-License-Identifier: GPL-2.0-or-later
// The fuzz targets' scratch machine.
#include "fuzz_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "pc/drives.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace fuzz {

const std::filesystem::path& start_dir() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::filesystem::path* dir = [] {
    // The process id in the name keeps fuzzers running at the same time out of each other's files.
    auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("quorvex-fuzz-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*d);
    // Registered once, inside the static's initializer. By the time the handler runs, start_dir()
    // just returns the stored path, and the error_code overload keeps a failed removal from
    // throwing during exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(start_dir(), ec);
    });
    return d;
  }();
  return *dir;
}

void start_machine(bool graphics, const std::string& hard_disk) {
  pc::reset_machine();
  pc::MachineOptions o;
  o.start_dir = start_dir().string();
  if (!hard_disk.empty()) o.hard_disks.push_back("C=" + hard_disk);
  // A configuration error here stops the run as a crash, so no target goes on with a
  // half-configured machine.
  if (std::string err = pc::configure_drives(o); !err.empty()) __builtin_trap();
  if (graphics) {
    int driver = bgi::DETECT, mode = 0;
    bgi::initgraph(&driver, &mode, "");
  }
}

void put_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(start_dir() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void put_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  put_file(name, bytes.data(), bytes.size());
}

// Both references move past what was taken, so repeated calls cut consecutive pieces. With fewer
// than two bytes left the length is 0 and a lone byte stays. Input 05 00 41 42 asks for 5 bytes
// and gets the remaining 41 42.
std::vector<std::uint8_t> take(const std::uint8_t*& data, std::size_t& size) {
  std::size_t n = 0;
  if (size >= 2) {
    n = data[0] | data[1] << 8;
    data += 2;
    size -= 2;
  }
  if (n > size) n = size;
  std::vector<std::uint8_t> out(data, data + n);
  data += n;
  size -= n;
  return out;
}

}  // namespace fuzz
