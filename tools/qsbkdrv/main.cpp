// SPDX-License-Identifier: GPL-2.0-or-later
// qsbkdrv: writes one of our MIDI driver files for the emulated Sound Blaster.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outfile/output_file.h"
#include "pc/sbk/driver_image.h"
#include "tool_cli.h"

namespace {

// Returns the exit status as well as printing, so that main can report and leave in one statement.
int usage(const std::string& why) {
  std::fprintf(stderr, "qsbkdrv: %s (see --help)\n", why.c_str());
  return 2;
}

// "1.02" to 0x0102.
bool parse_version(const std::string& text, std::uint16_t* out) {
  // The major number is stored as plain binary and the minor as two decimal digits of four bits
  // each: "12.34" gives 0x0C34. The result is written only on success.
  unsigned major = 0, minor = 0;
  char dot = 0;
  int used = 0;
  // %n is not counted in sscanf's result, so three means that both numbers and the dot character
  // were read. Comparing used with the length refuses trailing text: "1.234" stops after "1.23",
  // at 4 of 5 characters.
  if (std::sscanf(text.c_str(), "%u%c%2u%n", &major, &dot, &minor, &used) != 3 || dot != '.' ||
      used != static_cast<int>(text.size()) || major > 255 || minor > 99)
    return false;
  *out = static_cast<std::uint16_t>((major << 8) | ((minor / 10) << 4) | (minor % 10));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  host_output::ignore_file_size_signal();
  CLI::App app{"qsbkdrv: writes a MIDI driver file of the emulated Sound Blaster.", "qsbkdrv"};
  qtool::standard_flags(app);
  app.footer("Exit status: 0 done, 2 a usage error or a file that cannot be written.");
  std::string model, description, out, driver_version = "1.02";
  app.add_option("model", model, "The card: sb2, sbpro, sbpro2 or sb16")
      ->required()
      ->type_name("MODEL");
  app.add_option("description", description, "The driver's description text")
      ->required()
      ->type_name("DESCRIPTION");
  app.add_option("output", out, "The driver file to write")->required()->type_name("OUT.DRV");
  app.add_option("--driver-version", driver_version, "The version the driver reports")
      ->type_name("X.YY")
      ->capture_default_str();
  if (int status = qtool::parse(app, argc, argv); status >= 0) return status;
  std::uint16_t version = 0;
  if (!parse_version(driver_version, &version))
    return usage("--driver-version " + driver_version + ": expected X.YY");
  pc::sbk::SoundCard card;
  std::string error;
  // The parser runs first, so its own message is preferred. A model that it accepts but that
  // contains a colon leaves error empty, and the fixed text is shown instead. Only card.model goes
  // into the image, so settings would have no effect.
  if (!pc::sbk::parse_sound_card(model, &card, &error) || model.find(':') != std::string::npos)
    return usage(model + ": " + (error.empty() ? "MODEL takes no settings" : error));
  std::vector<std::uint8_t> image = pc::sbk::make_driver_image(version, card.model, description);
  std::string bytes(image.begin(), image.end());
  // An empty string from write_file means success.
  if (std::string err = host_output::write_file(out, bytes); !err.empty()) {
    std::fprintf(stderr, "qsbkdrv: %s\n", err.c_str());
    return 2;
  }
  return 0;
}
