// SPDX-License-Identifier: GPL-2.0-or-later
// The driver's audio source: sequencer into synthesizer, and the status word at the tune's end.
#include "pc/sbk/midi_driver.h"

#include <algorithm>
#include <cstdio>

#include "messages/messages.h"
#include "pc/machine.h"
#include "pc/sbk/fm/fm_synthesizer.h"
#include "pc/sbk/sound_config.h"
#include "pc/sbk/synthesizer.h"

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

MidiDevice* MidiDriver::synthesizer(CardModel model, std::string* error) {
  const SoundConfig& config = sound_config();
  if (config.device == MidiDeviceKind::kFm) {
    // The chips of the card the driver is for: the 2.0 has one OPL2, the Pro two (one for
    // each side), the Pro 2 and the 16 an OPL3.
    FmChipSet set = model == CardModel::kSb20    ? FmChipSet::kOneOpl2
                    : model == CardModel::kSbPro ? FmChipSet::kTwoOpl2
                                                 : FmChipSet::kOpl3;
    const auto& bank = config.fm_bank ? config.fm_bank : default_fm_bank();
    auto* fm = dynamic_cast<FmSynthesizer*>(synth_.get());
    if (!fm || fm->chip_set() != set || fm->bank() != bank) {
      synth_ = std::make_unique<FmSynthesizer>(set, bank);
      soundfont_.clear();
    }
    return synth_.get();
  }
  SoundfontSearch search = find_soundfont(config.soundfont);
  if (search.found.empty()) {
    std::string tried;
    for (const auto& p : search.tried) tried += (tried.empty() ? "" : ", ") + p;
    if (error)
      *error = msg::trf(
          "no General MIDI soundfont found (tried %s); install timgm6mb-soundfont or "
          "give --soundfont FILE.sf2",
          {tried});
    return nullptr;
  }
  if (!synth_ || soundfont_ != search.found) {
    synth_.reset();
    soundfont_.clear();
    synth_ = Synthesizer::open(search.found, error);
    if (synth_) soundfont_ = search.found;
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
