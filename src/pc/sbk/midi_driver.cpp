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
#include "pc/volume.h"

namespace pc::sbk {
namespace {

// Pulls a tune from the sequencer through the configured synthesizer and adds the result, at the
// music volume, to the machine's audio. The mixer calls mix() while the source is attached;
// attach, detach, stop_sound and end_fade call clock().sync_listeners() before they change
// anything. For a stop to fade out, stop_sound() has to come before detach(), which then leaves
// the removal to the mix() call that renders the fade's last frame. The synthesizer outlives stops
// and resets and is replaced when the configuration asks for another.
const MachinePart midi_driver_part("midi driver", [] { midi_driver().reset(); });

}  // namespace

void MidiDriver::reset() {
  leave_mixer();
  output_.reset();
  output_.set_gain(volume_gain(volumes().music));
  settings_image = nullptr;
  settings = {};
  started_image = nullptr;
  status = nullptr;
  sequencer.reset();
  forget_prepared();
  tunes_read = 0;
  files_read_.clear();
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
  // Set for a null tune as well, so this flag, not the pointer, tells whether a file is
  // remembered.
  prepared_ = true;
  return prepared_tune_;
}

// The driver keeps ownership: a pointer from an earlier call dangles once a changed configuration
// replaces the synthesizer.
MidiDevice* MidiDriver::synthesizer(CardModel model, std::string* error) {
  const SoundConfig& config = sound_config();
  if (config.device == MidiDeviceKind::kFm) {
    // The chips of the card the driver is for: the 2.0 has one OPL2, the Pro two (one for
    // each side), the Pro 2 and the 16 an OPL3.
    FmChipSet set = model == CardModel::kSb20    ? FmChipSet::kOneOpl2
                    : model == CardModel::kSbPro ? FmChipSet::kTwoOpl2
                                                 : FmChipSet::kOpl3;
    const auto& bank = config.fm_bank ? config.fm_bank : default_fm_bank();
    // The cast gives null both with no synthesizer and with a soundfont one, so either case builds
    // the chips. Banks are compared by pointer, not by content.
    auto* fm = dynamic_cast<FmSynthesizer*>(synth_.get());
    if (!fm || fm->chip_set() != set || fm->bank() != bank) {
      synth_ = std::make_unique<FmSynthesizer>(set, bank);
      // Otherwise a later switch back to the same soundfont would match the old name and hand out
      // the FM chips.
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
    // The old synthesizer goes before the new one opens; if opening fails, both members stay empty
    // and the next call tries again.
    synth_.reset();
    soundfont_.clear();
    synth_ = Synthesizer::open(search.found, error);
    if (synth_) soundfont_ = search.found;
  }
  return synth_.get();
}

void MidiDriver::note_file_read(const void* buffer, const std::string& name) {
  // A handful is enough: the driver is read just before it starts.
  constexpr std::size_t kRemembered = 4;
  // Dropping the older entry keeps one name per address and moves the address to the newest end,
  // so the front is the oldest.
  std::erase_if(files_read_, [&](const FileRead& f) { return f.buffer == buffer; });
  if (files_read_.size() >= kRemembered) files_read_.erase(files_read_.begin());
  files_read_.push_back({buffer, name});
}

std::string MidiDriver::file_read_into(const void* buffer) const {
  for (auto it = files_read_.rbegin(); it != files_read_.rend(); ++it)
    if (it->buffer == buffer) return it->name;
  return {};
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
  // Until the fade is over attached_ stays true, so attach() does nothing in that time; end_fade()
  // cancels the pending removal.
  if (output_.fading())
    detach_after_fade_ = true;
  else
    leave_mixer();
}

void MidiDriver::leave_mixer() {
  detach_after_fade_ = false;
  if (!attached_) return;
  audio().remove_source(this);
  attached_ = false;
}

void MidiDriver::stop_sound() {
  if (!synth_) return;
  clock().sync_listeners();
  // Off the mixer nothing calls mix(), so a fade would not advance; the voices are cut at once
  // instead.
  if (attached_)
    output_.fade_out();
  else
    synth_->sounds_off();
}

void MidiDriver::end_fade() {
  if (!output_.fading()) return;
  clock().sync_listeners();
  if (synth_) synth_->sounds_off();
  output_.reset();
  detach_after_fade_ = false;
}

// Asked for 1000 frames with 300 left of a fade, it renders 300, silences the synthesizer, then
// renders 700 at normal level, or returns after the 300 if a detach is pending.
void MidiDriver::mix(float* out, std::size_t frames) {
  if (!synth_) return;
  output_.set_gain(volume_gain(volumes().music));
  while (frames > 0) {
    // A fade is rendered up to its end, so the synthesizer is silenced on its last frame.
    std::size_t n = output_.fading() ? std::min(frames, output_.fade_frames_left()) : frames;
    // Zeroed on each pass because render() adds into the buffer.
    rendered_.assign(2 * n, 0.0f);
    // Taken before the sequencer runs, since a tune ends inside its mix(). A tune halted earlier
    // by stop() does not clear the status word here.
    bool was_playing = sequencer.playing();
    bool was_fading = output_.fading();
    sequencer.mix(rendered_.data(), n, *synth_);
    if (was_playing && !sequencer.playing()) set_status(0);
    output_.process(rendered_.data(), n);
    for (std::size_t i = 0; i < 2 * n; ++i) out[i] += rendered_[i];
    out += 2 * n;
    frames -= n;
    if (was_fading && !output_.fading()) {
      synth_->sounds_off();
      output_.reset();
      if (detach_after_fade_) {
        leave_mixer();
        return;
      }
    }
  }
}

MidiDriver& midi_driver() {
  static MidiDriver d;
  return d;
}

void report_sound_problem(const std::string& line) {
  std::fprintf(stderr, "quorvex-setup: sound: %s\n", line.c_str());
}

}  // namespace pc::sbk
