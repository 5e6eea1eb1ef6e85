// SPDX-License-Identifier: GPL-2.0-or-later
// The ctmd* operations of the Sound Blaster MIDI library over the emulated card's driver.
#include "pc/sbk/ctmidi.h"

#include <string>

#include "pc/alloc.h"
#include "pc/sbk/driver_image.h"
#include "pc/sbk/midi_driver.h"
#include "pc/sbk/midi_file.h"
#include "pc/sbk/sound_config.h"

namespace dos {

// Carries out the MIDI driver calls on the one state that midi_driver() hands out: accepted
// settings, started image, sequencer and the program's status word. The order is
// ctmdGetEnvSettings, ctmdInit, ctmdPrepareMidiStart, ctmdPlayMidiMusic, and ctmdTerminate at the
// end. Settings and start are each tied to the address in this pointer, so changing it makes the
// later calls refuse until both are done for the new image.
char* CTmidiDrv = nullptr;

namespace {

using pc::sbk::midi_driver;

pc::sbk::DriverInfo current_driver() {
  const auto* image = reinterpret_cast<const std::uint8_t*>(CTmidiDrv);
  return pc::sbk::inspect_driver(image, pc::far_bytes_from(image));
}

// The driver was started and is still reached through CTmidiDrv.
bool started() {
  // The null test is needed because started_image is null too while nothing is started, and the
  // two would compare equal.
  return CTmidiDrv && midi_driver().started_image == CTmidiDrv;
}

}  // namespace

std::uint16_t ctmdGetDrvVer() {
  if (!CTmidiDrv) return 0;
  return current_driver().version;
}

std::uint16_t ctmdGetEnvSettings(const char* blaster) {
  if (!CTmidiDrv) return kCtmdNoDriver;
  if (!blaster) return kCtmdBadArgument;
  auto& d = midi_driver();
  pc::sbk::BlasterSettings s;
  std::string why;
  if (!pc::sbk::parse_blaster(blaster, &s, &why)) return kCtmdBadSettings;
  // With no card configured, any well-formed text is accepted. A refused text leaves the settings
  // accepted earlier in place.
  const auto& card = pc::sbk::sound_config().card;
  if (card && !pc::sbk::card_accepts(*card, s, &why)) {
    pc::sbk::report_sound_problem("settings \"" + std::string(blaster) + "\" refused: " + why);
    return kCtmdBadSettings;
  }
  d.settings = s;
  d.settings_image = CTmidiDrv;
  return 0;
}

std::uint16_t ctmdInit() {
  auto& d = midi_driver();
  if (!CTmidiDrv) return kCtmdNoDriver;
  if (d.settings_image != CTmidiDrv) return kCtmdBadSettings;
  // Starting again (after a start that was never ended) begins afresh.
  d.sequencer.clear();
  d.status = nullptr;
  d.started_image = nullptr;
  d.detach();
  if (pc::audio().output_unavailable()) {
    pc::sbk::report_sound_problem("no audio device is open, so the MIDI driver cannot start");
    return kCtmdNoOutput;
  }
  pc::sbk::DriverInfo info = current_driver();
  // A driver file we did not make is for the card its name says, as the program chose it.
  if (!info.model) info.model = pc::sbk::card_of_driver_name(d.file_read_into(CTmidiDrv));
  const auto& card = pc::sbk::sound_config().card;
  if (card && info.model && *info.model > card->model) {
    pc::sbk::report_sound_problem(std::string("the driver is for a ") +
                                  pc::sbk::card_name(*info.model) + "; this machine holds a " +
                                  pc::sbk::card_name(card->model));
    return kCtmdNoOutput;
  }
  // An image of ours names its card, another its file name; one of neither plays as the
  // card in the machine, or as the most capable one when the machine's card is not given.
  pc::sbk::CardModel model = info.model ? *info.model
                             : card     ? card->model
                                        : pc::sbk::CardModel::kSb16;
  std::string error;
  pc::sbk::MidiDevice* synth = d.synthesizer(model, &error);
  if (!synth) {
    pc::sbk::report_sound_problem(error);
    return kCtmdNoOutput;
  }
  d.end_fade();
  synth->reset();
  d.started_image = CTmidiDrv;
  d.attach();
  return 0;
}

std::uint16_t ctmdResetMidiDriver() {
  if (!started()) return kCtmdNotStarted;
  auto& d = midi_driver();
  pc::clock().sync_listeners();
  d.sequencer.stop();
  d.set_status(0);
  if (auto* s = d.loaded_synthesizer()) s->notes_off();
  return 0;
}

std::uint16_t ctmdSetOutputStatusAddx(volatile std::uint16_t* status) {
  if (!started()) return kCtmdNotStarted;
  if (!status) return kCtmdBadArgument;
  auto& d = midi_driver();
  d.status = status;
  // Written at once, so the word is right even if a tune is already playing.
  d.set_status(d.sequencer.playing() ? 1 : 0);
  return 0;
}

std::uint16_t ctmdPrepareMidiStart(const void* midi) {
  if (!started()) return kCtmdNotStarted;
  if (!midi) return kCtmdBadArgument;
  auto& d = midi_driver();
  pc::clock().sync_listeners();
  // The old tune goes before the new one is examined, so after kCtmdBadMusic it cannot be played
  // again.
  d.sequencer.stop();
  d.sequencer.clear();
  d.set_status(0);
  const auto* bytes = static_cast<const std::uint8_t*>(midi);
  std::size_t length = pc::sbk::smf_length(bytes, pc::far_bytes_from(bytes));
  auto tune = length == 0 ? nullptr : d.tune_of(bytes, length);
  if (!tune) return kCtmdBadMusic;
  d.sequencer.load(std::move(tune));
  return 0;
}

std::uint16_t ctmdPlayMidiMusic() {
  if (!started()) return kCtmdNotStarted;
  auto& d = midi_driver();
  if (!d.sequencer.loaded()) return kCtmdNoMusic;
  d.end_fade();
  pc::clock().sync_listeners();
  d.sequencer.start();
  d.set_status(1);
  return 0;
}

std::uint16_t ctmdStopMidiMusic() {
  if (!started()) return kCtmdNotStarted;
  auto& d = midi_driver();
  pc::clock().sync_listeners();
  d.sequencer.stop();
  d.set_status(0);
  d.stop_sound();
  return 0;
}

std::uint16_t ctmdTerminate() {
  if (!started()) return kCtmdNotStarted;
  auto& d = midi_driver();
  // Must come first: it needs started_image to pass its own check, and the status address to
  // report the end of the tune.
  ctmdStopMidiMusic();
  d.detach();
  d.status = nullptr;
  d.sequencer.clear();
  d.forget_prepared();
  d.started_image = nullptr;
  // A new ctmdInit now answers kCtmdBadSettings until ctmdGetEnvSettings has succeeded again.
  d.settings_image = nullptr;
  return 0;
}

}  // namespace dos
