// SPDX-License-Identifier: GPL-2.0-or-later
// FluidSynth as a plain synthesizer: messages in, float frames out.
#include "pc/sbk/synthesizer.h"

#include "messages/messages.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/sbk/fluid_library.h"
#include "pc/sbk/library_log.h"

namespace pc::sbk {
namespace {

// FluidSynth's own default (0.2) leaves a General MIDI tune some 30 dB below full scale.
constexpr double kGain = 0.5;
// More than General MIDI asks (24) and the wavetable cards of the time had; a tune that
// keeps them all busy renders at a quarter of the cost of FluidSynth's default 256.
constexpr int kVoices = 64;

// The reason for a failure, with the library's own explanation when it gave one.
std::string failure(const std::string& what) {
  std::string why = library_log_explanation();
  return why.empty() ? what : what + " (" + why + ")";
}

// FluidSynth reads a soundfont's samples in an OpenMP region as wide as the machine, whose
// threads then spin-wait; one thread reads them as fast here and leaves the cores alone.
// A FluidSynth built without OpenMP has nothing to set; the program's own width comes back
// afterwards.
class OneLoadingThread {
 public:
  explicit OneLoadingThread(const FluidCalls& fl) : set_(fl.omp_set_num_threads) {
    if (!set_) return;
    before_ = fl.omp_get_max_threads();
    set_(1);
  }
  ~OneLoadingThread() {
    if (set_) set_(before_);
  }
  OneLoadingThread(const OneLoadingThread&) = delete;
  OneLoadingThread& operator=(const OneLoadingThread&) = delete;

 private:
  void (*set_)(int) = nullptr;
  int before_ = 1;
};

}  // namespace

std::unique_ptr<Synthesizer> Synthesizer::open(const std::string& soundfont, std::string* error) {
  std::string missing;
  const FluidCalls* calls = fluid_calls(&missing);
  // An installation without its library: nothing the program could show would mend it.
  if (!calls) throw ProgramExit{2, "sound: " + missing};
  const FluidCalls& fl = *calls;
  begin_library_log(fl);
  if (!fl.fluid_is_soundfont(soundfont.c_str())) {
    if (error) *error = failure(msg::trf("%s: not a readable SoundFont (.sf2) file", {soundfont}));
    return nullptr;
  }
  std::unique_ptr<Synthesizer> s(new Synthesizer());
  s->fluid_ = calls;
  s->soundfont_ = soundfont;
  s->settings_ = fl.new_fluid_settings();
  if (!s->settings_) {
    if (error) *error = failure(msg::tr("the synthesizer cannot be set up"));
    return nullptr;
  }
  fl.fluid_settings_setnum(s->settings_, "synth.sample-rate", kSampleRate);
  // One thread renders in machine time: no locking; no effects, so a stop is silence at once
  // and the sound does not depend on an effects unit's history.
  fl.fluid_settings_setint(s->settings_, "synth.threadsafe-api", 0);
  fl.fluid_settings_setint(s->settings_, "synth.reverb.active", 0);
  fl.fluid_settings_setint(s->settings_, "synth.chorus.active", 0);
  fl.fluid_settings_setint(s->settings_, "synth.lock-memory", 0);
  fl.fluid_settings_setint(s->settings_, "synth.cpu-cores", 1);
  fl.fluid_settings_setnum(s->settings_, "synth.gain", kGain);
  fl.fluid_settings_setint(s->settings_, "synth.polyphony", kVoices);
  s->synth_ = fl.new_fluid_synth(s->settings_);
  if (!s->synth_) {
    if (error) *error = failure(msg::tr("the synthesizer cannot be started"));
    return nullptr;
  }
  OneLoadingThread one_thread(fl);
  if (fl.fluid_synth_sfload(s->synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
    if (error) *error = failure(msg::trf("%s: the SoundFont cannot be loaded", {soundfont}));
    return nullptr;
  }
  return s;
}

Synthesizer::~Synthesizer() {
  if (synth_) fluid_->delete_fluid_synth(synth_);
  if (settings_) fluid_->delete_fluid_settings(settings_);
}

void Synthesizer::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  int ch = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80:
      fluid_->fluid_synth_noteoff(synth_, ch, data1);
      break;
    case 0x90:
      if (data2 == 0)
        fluid_->fluid_synth_noteoff(synth_, ch, data1);
      else
        fluid_->fluid_synth_noteon(synth_, ch, data1, data2);
      break;
    case 0xA0:
      fluid_->fluid_synth_key_pressure(synth_, ch, data1, data2);
      break;
    case 0xB0:
      fluid_->fluid_synth_cc(synth_, ch, data1, data2);
      break;
    case 0xC0:
      fluid_->fluid_synth_program_change(synth_, ch, data1);
      break;
    case 0xD0:
      fluid_->fluid_synth_channel_pressure(synth_, ch, data1);
      break;
    case 0xE0:
      fluid_->fluid_synth_pitch_bend(synth_, ch, data1 | (data2 << 7));
      break;
    default:
      break;
  }
}

void Synthesizer::render(float* out, std::size_t frames) {
  buffer_.resize(frames * 2);
  fluid_->fluid_synth_write_float(synth_, static_cast<int>(frames), buffer_.data(), 0, 2,
                                  buffer_.data(), 1, 2);
  for (std::size_t i = 0; i < frames * 2; ++i) out[i] += buffer_[i];
}

void Synthesizer::notes_off() {
  fluid_->fluid_synth_all_notes_off(synth_, -1);
  for (int ch = 0; ch < 16; ++ch) {
    fluid_->fluid_synth_cc(synth_, ch, 121, 0);  // reset all controllers
    fluid_->fluid_synth_pitch_bend(synth_, ch, 8192);
  }
}

void Synthesizer::sounds_off() {
  fluid_->fluid_synth_all_sounds_off(synth_, -1);
}

void Synthesizer::reset() {
  fluid_->fluid_synth_system_reset(synth_);
}

}  // namespace pc::sbk
