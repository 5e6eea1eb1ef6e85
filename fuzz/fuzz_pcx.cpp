// Any bytes as a picture file for both loaders, read through the DOS file services from a
// start directory: nothing outside the screen or a buffer may be touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "pc/drives.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "screen/pictures.h"

namespace {

// Never destroyed: the clean-up at exit still needs it.
const std::filesystem::path& start_dir() {
  static const std::filesystem::path* dir = [] {
    auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("quorvex-fuzz-pcx-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(start_dir(), ec);
    });
    return d;
  }();
  return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    pc::reset_machine();
    pc::MachineOptions o;
    o.start_dir = start_dir().string();
    pc::configure_drives(o);
    int driver = bgi::DETECT, mode = 0;
    bgi::initgraph(&driver, &mode, "");
    return true;
  }();
  (void)started;
  {
    std::ofstream out(start_dir() / "game.pcx", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Showpcx1(0, 0, "game.pcx");
  Showpcx3(200, 124, "game.pcx");
  Showpcx3(static_cast<int>(size % 640), static_cast<int>(size % 480), "game.pcx");
  return 0;
}
