// SPDX-License-Identifier: GPL-2.0-or-later
// The MIDI file walker, reader and sequencer on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/sbk/midi_file.h"
#include "pc/sbk/sequencer.h"

namespace {

// Stands in for a synthesizer: it renders nothing and leaves the mix buffer alone, but traps on a
// status byte outside 0x80 to 0xEF.
struct NullOut : pc::sbk::MidiOut {
  std::size_t sent = 0;
  void send(std::uint8_t status, std::uint8_t, std::uint8_t) override {
    if (status < 0x80 || status > 0xEF) __builtin_trap();  // only channel messages go out
    ++sent;
  }
  void render(float*, std::size_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t length = pc::sbk::smf_length(data, size);
  if (length > size) __builtin_trap();
  pc::sbk::Tune tune;
  std::string error;
  if (!pc::sbk::read_tune(data, size, &tune, &error)) return 0;
  for (std::size_t i = 1; i < tune.events.size(); ++i)
    if (tune.events[i].time < tune.events[i - 1].time) __builtin_trap();
  // The loop above has shown that times never decrease, so checking the last event covers them
  // all.
  if (!tune.events.empty() && tune.events.back().time > tune.length) __builtin_trap();

  pc::sbk::Sequencer seq;
  seq.load(tune);
  seq.start();
  NullOut out;
  std::vector<float> buffer(2 * 4096);
  // At most 64 * 4096 = 262144 frames are mixed, so a tune with huge delays cannot stall the run.
  for (int i = 0; i < 64 && seq.playing(); ++i) seq.mix(buffer.data(), 4096, out);
  // The cap may leave the tune playing, but then its position must still be short of the end.
  if (seq.playing() && seq.position() >= seq.end_frame()) __builtin_trap();
  return 0;
}
