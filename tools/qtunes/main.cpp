// SPDX-License-Identifier: GPL-2.0-or-later
// qtunes: writes the five test tunes (Standard MIDI Files) into a folder.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "outfile/output_file.h"
#include "smf_writer.h"
#include "tool_cli.h"
#include "tunes.h"

namespace {

constexpr std::uint16_t kDivision = 480;  // ticks per quarter note
constexpr std::uint32_t kTicksPerEighth = kDivision / 2;
constexpr std::uint32_t kGapTicks = 12;  // a note ends a little before the next begins

// A name that starts with a digit is taken as the MIDI key number itself, as the drum parts use
// it. Otherwise it is a letter, an optional # or b, and an octave: "C4" gives 60, and "Bb4" gives
// 12 * 5 + 11 - 1 = 70.
int pitch_of(const std::string& name) {
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) return std::stoi(name);
  // Semitones above C, indexed from the letter A. A and B are the highest because an octave starts
  // at C.
  static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note " + name);
  int p = steps[name[0] - 'A'];
  std::size_t i = 1;
  if (i < name.size() && name[i] == '#')
    ++p, ++i;
  else if (i < name.size() && name[i] == 'b')
    --p, ++i;
  if (i >= name.size()) throw std::runtime_error("note without octave " + name);
  // Text that is no number makes stoi throw, which main reports like the errors above.
  int octave = std::stoi(name.substr(i));
  return 12 * (octave + 1) + p;
}

// Turns a part's note string into timed events. The setup events are added first at tick 0, and
// the writer's stable sort keeps them ahead of the notes that start there.
qtunes::Track build_track(const qtunes::Part& part) {
  qtunes::Track t;
  auto ch = static_cast<std::uint8_t>(part.channel);
  auto vel = static_cast<std::uint8_t>(part.velocity);
  // Channel 9, counted from 0, is the percussion channel of General MIDI, so its part gets no
  // program change.
  if (part.channel != 9)
    t.events.push_back(
        {0, static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(part.program), 0});
  // 64 is the centre, so only a part placed off it needs controller 10, pan.
  if (part.pan != 64)
    t.events.push_back(
        {0, static_cast<std::uint8_t>(0xB0 | ch), 10, static_cast<std::uint8_t>(part.pan)});
  std::istringstream in(part.notes);
  std::string token;
  // The length outlives a token, so it holds until another is given. In "C5:1 E5 G5 C6:2" the
  // notes start at ticks 0, 240, 480 and 720, and C6 lasts 480 ticks.
  std::uint32_t now = 0, eighths = 1;
  while (in >> token) {
    std::string pitches = token;
    if (auto colon = token.find(':'); colon != std::string::npos) {
      pitches = token.substr(0, colon);
      eighths = static_cast<std::uint32_t>(std::stoul(token.substr(colon + 1)));
    }
    std::uint32_t length = eighths * kTicksPerEighth;
    // A rest adds no events but still moves the time on below.
    if (pitches != "r") {
      std::stringstream chord(pitches);
      std::string one;
      while (std::getline(chord, one, '+')) {
        auto key = static_cast<std::uint8_t>(pitch_of(one));
        t.events.push_back({now, static_cast<std::uint8_t>(0x90 | ch), key, vel});
        // The gap puts the release of a repeated key before its next start: an eighth from tick 0
        // ends at 228, and the next begins at 240. The length must be at least 1, or the
        // subtraction would put the end before the start.
        t.events.push_back(
            {now + length - kGapTicks, static_cast<std::uint8_t>(0x80 | ch), key, 0});
      }
    }
    now += length;
  }
  // The track ends at the full length of its last note or rest, 12 ticks after a final note is
  // released.
  t.end_tick = now;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  host_output::ignore_file_size_signal();
  CLI::App app{
      "qtunes: writes the five test tunes qel1.mid .. qel5.mid (Standard MIDI Files) "
      "into a folder.",
      "qtunes"};
  qtool::standard_flags(app);
  app.footer(
      "Exit status: 0 done, 2 a usage error, a bad recipe or a file that cannot be "
      "written.");
  std::string out_dir;
  app.add_option("out_dir", out_dir, "Folder the tunes are written to")
      ->required()
      ->type_name("OUT_DIR");
  if (int status = qtool::parse(app, argc, argv); status >= 0) return status;
  std::filesystem::path dir = out_dir;
  // Tunes are built and written one at a time, so a failure leaves the earlier ones in the folder.
  for (const auto& recipe : qtunes::recipes()) {
    std::vector<qtunes::Track> tracks;
    try {
      for (const auto& part : recipe.parts) tracks.push_back(build_track(part));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "qtunes: %s: %s\n", recipe.file.c_str(), e.what());
      return 2;
    }
    // Microseconds per minute divided by beats per minute, rounded down: 120 gives 500000 and 140
    // gives 428571. A recipe's bpm must not be 0.
    auto bytes = qtunes::write_smf(kDivision, 60000000u / static_cast<std::uint32_t>(recipe.bpm),
                                   std::move(tracks));
    std::filesystem::path out = dir / recipe.file;
    std::string data(bytes.begin(), bytes.end());
    if (std::string err = host_output::write_file(out.string(), data); !err.empty()) {
      std::fprintf(stderr, "qtunes: %s\n", err.c_str());
      return 2;
    }
  }
  return 0;
}
