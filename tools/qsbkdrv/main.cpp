// qsbkdrv: writes one of our MIDI driver files for the emulated Sound Blaster.
//   qsbkdrv [--version X.YY] MODEL DESCRIPTION OUT.DRV
// MODEL is sb2, sbpro, sbpro2 or sb16. Exit status 0 done, 1 usage, 2 the file cannot be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output_file.h"
#include "pc/sbk/driver_image.h"

namespace {

int usage(const std::string& why) {
  std::fprintf(stderr, "qsbkdrv: %s\nusage: qsbkdrv [--version X.YY] MODEL DESCRIPTION OUT.DRV\n",
               why.c_str());
  return 1;
}

// "1.02" to 0x0102.
bool parse_version(const std::string& text, std::uint16_t* out) {
  unsigned major = 0, minor = 0;
  char dot = 0;
  int used = 0;
  if (std::sscanf(text.c_str(), "%u%c%2u%n", &major, &dot, &minor, &used) != 3 || dot != '.' ||
      used != static_cast<int>(text.size()) || major > 255 || minor > 99)
    return false;
  *out = static_cast<std::uint16_t>((major << 8) | ((minor / 10) << 4) | (minor % 10));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::uint16_t version = 0x0102;
  if (args.size() >= 2 && args[0] == "--version") {
    if (!parse_version(args[1], &version)) return usage("bad version \"" + args[1] + "\"");
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 3) return usage("three arguments expected");
  pc::sbk::SoundCard card;
  std::string error;
  if (!pc::sbk::parse_sound_card(args[0], &card, &error) || args[0].find(':') != std::string::npos)
    return usage(error.empty() ? "MODEL takes no settings" : error);
  std::vector<std::uint8_t> image = pc::sbk::make_driver_image(version, card.model, args[1]);
  const std::string& out = args[2];
  std::string bytes(image.begin(), image.end());
  if (std::string err = host_output::write_file(out, bytes); !err.empty()) {
    std::fprintf(stderr, "qsbkdrv: %s\n", err.c_str());
    return 2;
  }
  return 0;
}
