// SPDX-License-Identifier: GPL-2.0-or-later
// The driver's audio source: sequencer into synthesizer, and the status word at the tune's end.
#include "pc/sbk/midi_driver.h"

#include <algorithm>
#include <cstdio>

#include "pc/machine.h"
#include "pc/sbk/sound_config.h"

namespace pc::sbk {
namespace {

const MachinePart midi_driver_part("midi driver", [] { midi_driver().reset(); });

}  // namespace

void MidiDriver::reset() {
  detach();
  settings_image = nullptr;
  settings = {};
  started_image = nullptr;
  status = nullptr;
  sequencer.reset();
  forget_prepared();
  tunes_read = 0;
  if (synth_) synth_->reset();
}

std::shared_ptr<const Tune> MidiDriver::tune_of(const std::uint8_t* bytes, std::size_t length) {
  // A file that does not read is remembered too: the program retries it every tick.
  if (prepared_ && prepared_bytes_.size() == length &&
      std::equal(bytes, bytes + length, prepared_bytes_.begin()))
    return prepared_tune_;
  Tune tune;
  ++tunes_read;
  bool ok = read_tune(bytes, length, &tune, nullptr);
  prepared_bytes_.assign(bytes, bytes + length);
  prepared_tune_ = ok ? std::make_shared<const Tune>(std::move(tune)) : nullptr;
  prepared_ = true;
  return prepared_tune_;
}

Synthesizer* MidiDriver::synthesizer(std::string* error) {
  SoundfontSearch search = find_soundfont(sound_config().soundfont);
  if (search.found.empty()) {
    std::string tried;
    for (const auto& p : search.tried) tried += (tried.empty() ? "" : ", ") + p;
    if (error)
      *error = "no General MIDI soundfont found (tried " + tried +
               "); install timgm6mb-soundfont or give --soundfont FILE.sf2";
    return nullptr;
  }
  if (!synth_ || synth_->soundfont() != search.found) {
    synth_.reset();
    synth_ = Synthesizer::open(search.found, error);
  }
  return synth_.get();
}

void MidiDriver::forget_prepared() {
  prepared_ = false;
  prepared_bytes_.clear();
  prepared_bytes_.shrink_to_fit();
  prepared_tune_.reset();
}

void MidiDriver::attach() {
  if (attached_) return;
  clock().sync_listeners();
  audio().add_source(this);
  attached_ = true;
}

void MidiDriver::detach() {
  if (!attached_) return;
  clock().sync_listeners();
  audio().remove_source(this);
  attached_ = false;
}

void MidiDriver::mix(float* out, std::size_t frames) {
  if (!synth_) return;
  bool was_playing = sequencer.playing();
  sequencer.mix(out, frames, *synth_);
  if (was_playing && !sequencer.playing()) set_status(0);
}

MidiDriver& midi_driver() {
  static MidiDriver d;
  return d;
}

void report_sound_problem(const std::string& line) {
  std::fprintf(stderr, "quorvex-setup: sound: %s\n", line.c_str());
}

}  // namespace pc::sbk
