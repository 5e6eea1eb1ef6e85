// SPDX-License-Identifier: GPL-2.0-or-later
// The ctmd* operations: the driver image, the settings, starting, and a tune's status word.
#include "pc/sbk/ctmidi.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/sbk/driver_image.h"
#include "pc/sbk/fm/fm_synthesizer.h"
#include "pc/sbk/midi_driver.h"
#include "pc/sbk/sound_config.h"
#include "support/collecting_sink.h"
#include "support/machine_test.h"
#include "support/smf_builder.h"

namespace {

using pc::sbk::CardModel;
using qtest::FarBytes;

// Drives the ctmd* calls the way a DOS program would and checks their return codes, the tune's
// status word and the sound that reaches the mixer. A test puts a driver image in far memory,
// points CTmidiDrv at it, hands over the settings, and then starts and resets the driver. Tests
// that play a tune prepare it, move the clock forward and measure peaks in the sink. The driver,
// the mixer and the sound configuration are global and outlive a test, so the fixture puts them
// back afterwards.
class Ctmidi : public qtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    pc::audio().add_sink(&sink);
  }
  void TearDown() override {
    // The driver is ended while CTmidiDrv still holds its image's address, because calls are
    // matched to the image the driver was started in. Clearing the pointer first would cut that
    // link.
    dos::ctmdTerminate();
    dos::CTmidiDrv = nullptr;
    // The mixer was given the address of a member, so it has to let go of the sink before the
    // fixture is destroyed.
    pc::audio().remove_sink(&sink);
    pc::audio().set_output_unavailable(false);
    pc::sbk::configure_sound({});
    MachineTest::TearDown();
  }
  static qtest::Bytes driver(CardModel model, std::uint16_t version = 0x0102) {
    return pc::sbk::make_driver_image(version, model, "test driver");
  }
  // Loads the image, hands it the settings and starts it, as the program does.
  void start(const FarBytes& image, const char* settings = "A220 I7 D1 ") {
    dos::CTmidiDrv = image.chars();
    // The order matters: ctmdInit refuses to run without settings, and ctmdResetMidiDriver refuses
    // until ctmdInit has succeeded. A failed ASSERT here leaves only this helper; the calling test
    // carries on.
    ASSERT_EQ(dos::ctmdGetEnvSettings(settings), 0);
    ASSERT_EQ(dos::ctmdInit(), 0);
    ASSERT_EQ(dos::ctmdResetMidiDriver(), 0);
    ASSERT_EQ(dos::ctmdSetOutputStatusAddx(&status), 0);
  }

  qtest::CollectingSink sink;
  // Starts at a value other than 0, so that a 0 after start() shows the driver wrote the word.
  volatile std::uint16_t status = 0xFFFF;
};

TEST_F(Ctmidi, TheVersionComesFromTheImageCTmidiDrvPointsAt) {
  FarBytes ours(driver(CardModel::kSb16, 0x0203));
  // Bytes that make_driver_image did not build. Such an image, like an empty one, reports version
  // 0x0100, while a null pointer reports 0.
  FarBytes opaque(qtest::Bytes{0xE9, 0x12, 0x34, 0x00, 0x00});
  FarBytes empty(qtest::Bytes{});
  dos::CTmidiDrv = nullptr;
  EXPECT_EQ(dos::ctmdGetDrvVer(), 0);
  dos::CTmidiDrv = ours.chars();
  EXPECT_EQ(dos::ctmdGetDrvVer(), 0x0203);
  dos::CTmidiDrv = opaque.chars();
  EXPECT_EQ(dos::ctmdGetDrvVer(), 0x0100);
  dos::CTmidiDrv = empty.chars();
  EXPECT_EQ(dos::ctmdGetDrvVer(), 0x0100);
}

TEST_F(Ctmidi, SettingsTextsAreParsedAndMalformedOnesRefused) {
  FarBytes image(driver(CardModel::kSb16));
  dos::CTmidiDrv = image.chars();
  const char* accepted[] = {"A220 I7 D1 ", "A220 I5 D1 P330 H5 T3 ", "a240 i11 d3", "A220\tI2\tD0",
                            "  A280 I9 D2  "};
  for (const char* s : accepted) EXPECT_EQ(dos::ctmdGetEnvSettings(s), 0) << s;
  // Nearly every text breaks a single rule: a missing or repeated letter, a bad digit, no blank
  // between items, an unknown letter, a value out of range. I11 passes above where I16 fails here,
  // and D3 passes where D8 fails.
  const char* refused[] = {"",           "   ",           "A220 I7",         "A22G I7 D1",
                           "A220I7D1",   "A220 I7 D1 X5", "A220 A240 I7 D1", "A220 I16 D1",
                           "A220 I7 D8", "A I7 D1",       "A220 I7 D1 T0",   "A220, I7, D1"};
  for (const char* s : refused)
    EXPECT_EQ(dos::ctmdGetEnvSettings(s), dos::kCtmdBadSettings) << '"' << s << '"';
  // The text is one accepted above, so the result can only come from the missing image.
  dos::CTmidiDrv = nullptr;
  EXPECT_EQ(dos::ctmdGetEnvSettings("A220 I7 D1 "), dos::kCtmdNoDriver);
}

TEST_F(Ctmidi, AConfiguredCardRefusesSettingsItDoesNotHave) {
  pc::MachineOptions options;
  // Only the address and interrupt are named, yet D3 and H6 are refused below: items left out of
  // the option still have fixed values. Items left out of the settings text are not held against
  // it.
  options.sound_card = "sb16:A240,I7";
  ASSERT_EQ(pc::sbk::configure_sound(options), "");
  FarBytes image(driver(CardModel::kSb16));
  dos::CTmidiDrv = image.chars();
  EXPECT_EQ(dos::ctmdGetEnvSettings("A240 I7 D1 P330 H5 T3 "), 0);
  EXPECT_EQ(dos::ctmdGetEnvSettings("A240 I7 D1 "), 0);
  EXPECT_EQ(dos::ctmdGetEnvSettings("A220 I7 D1 "), dos::kCtmdBadSettings);
  EXPECT_EQ(dos::ctmdGetEnvSettings("A240 I5 D1 "), dos::kCtmdBadSettings);
  EXPECT_EQ(dos::ctmdGetEnvSettings("A240 I7 D3 "), dos::kCtmdBadSettings);
  EXPECT_EQ(dos::ctmdGetEnvSettings("A240 I7 D1 H6 "), dos::kCtmdBadSettings);
}

TEST_F(Ctmidi, SoundCardOptionsAreCheckedWhenTheMachineIsConfigured) {
  struct Case {
    const char* option;
    bool ok;
  };
  const Case cases[] = {{"sb16", true},
                        {"SBPRO2:A240", true},
                        {"sb2:A220,I5,D1", true},
                        {"sb16:A220,I5,D1,H5,P330", true},
                        {"awe32", false},
                        {"sb2:H5", false},
                        {"sb16:A2G0", false},
                        {"sb16:I5,I7", false},
                        {"", true}};
  for (const auto& c : cases) {
    pc::MachineOptions options;
    options.sound_card = c.option;
    std::string error = pc::sbk::configure_sound(options);
    EXPECT_EQ(error.empty(), c.ok) << c.option << ": " << error;
    if (!c.ok) {
      // Position 0 means the message begins with the option's name.
      EXPECT_EQ(error.find("--sound-card "), 0u) << error;
    }
  }
}

TEST_F(Ctmidi, StartingNeedsSettingsAnAudioOutputAndACardTheDriverCanRun) {
  FarBytes image(driver(CardModel::kSb16));
  dos::CTmidiDrv = image.chars();
  EXPECT_EQ(dos::ctmdInit(), dos::kCtmdBadSettings);  // no settings handed over yet
  ASSERT_EQ(dos::ctmdGetEnvSettings("A220 I5 D1 "), 0);
  pc::audio().set_output_unavailable(true);
  EXPECT_EQ(dos::ctmdInit(), dos::kCtmdNoOutput);
  // A failed ctmdInit leaves nothing started, so the reset is refused too.
  EXPECT_EQ(dos::ctmdResetMidiDriver(), dos::kCtmdNotStarted);
  pc::audio().set_output_unavailable(false);

  pc::MachineOptions options;
  options.sound_card = "sb2";
  ASSERT_EQ(pc::sbk::configure_sound(options), "");
  EXPECT_EQ(dos::ctmdInit(), dos::kCtmdNoOutput);  // a Sound Blaster 16 driver on a 2.0 card
  FarBytes older(driver(CardModel::kSb20));
  // An image whose card cannot be told is not refused for a mismatch; it starts on the 2.0 card.
  FarBytes opaque(qtest::Bytes(300, 0x90));
  // The second pass starts its image without a ctmdTerminate after the first, and that must
  // succeed as well.
  for (const FarBytes* ok : {&older, &opaque}) {
    dos::CTmidiDrv = ok->chars();
    ASSERT_EQ(dos::ctmdGetEnvSettings("A220 I7 D1 "), 0);
    EXPECT_EQ(dos::ctmdInit(), 0);
  }
}

TEST_F(Ctmidi, TheDriverIsReachedOnlyThroughTheImageItWasStartedIn) {
  FarBytes image(driver(CardModel::kSb20));
  // Same bytes at another address, so the refusals below depend on where the image lies and not on
  // what it holds.
  FarBytes other(driver(CardModel::kSb20));
  start(image);
  dos::CTmidiDrv = other.chars();
  EXPECT_EQ(dos::ctmdResetMidiDriver(), dos::kCtmdNotStarted);
  EXPECT_EQ(dos::ctmdPlayMidiMusic(), dos::kCtmdNotStarted);
  // The driver stayed started in the meantime; pointing back at its image is enough to reach it
  // again.
  dos::CTmidiDrv = image.chars();
  EXPECT_EQ(dos::ctmdResetMidiDriver(), 0);
}

TEST_F(Ctmidi, TheStatusWordIsSetWhileTheTunePlaysAndClearedOnItsLastFrame) {
  FarBytes image(driver(CardModel::kSb20));
  start(image);
  EXPECT_EQ(status, 0);
  FarBytes tune(qtest::one_note_tune(2));  // one second
  ASSERT_EQ(dos::ctmdPrepareMidiStart(tune.data()), 0);
  ASSERT_EQ(dos::ctmdPlayMidiMusic(), 0);
  // Samples are interleaved stereo, so half their number is the frame count.
  std::size_t start_frame = sink.samples.size() / 2;
  EXPECT_NE(status, 0);
  pc::clock().advance_by_ms(999);
  EXPECT_NE(status, 0);
  // 999 + 1.1 ms is 1000.1 ms, just past the end of the one-second tune.
  pc::clock().advance_by_ms(1.1);
  EXPECT_EQ(status, 0);
  EXPECT_GT(sink.peak(start_frame, start_frame + 22050), 1000);  // the note sounds

  // Stopped: silent at once (a few frames of fade), and the word stays 0.
  ASSERT_EQ(dos::ctmdPlayMidiMusic(), 0);
  pc::clock().advance_by_ms(200);
  std::size_t stop_frame = sink.samples.size() / 2;
  ASSERT_EQ(dos::ctmdStopMidiMusic(), 0);
  EXPECT_EQ(status, 0);
  pc::clock().advance_by_ms(500);
  // 441 frames are the 10 ms allowed for the fade; everything after them must be exactly silent.
  EXPECT_EQ(sink.peak(stop_frame + 441, sink.samples.size() / 2), 0);
}

TEST_F(Ctmidi, WithTheFmDeviceTheChipsAreThoseOfTheCardTheDriverIsFor) {
  using pc::sbk::FmChipSet;
  struct Case {
    const char* what;
    qtest::Bytes image;
    const char* machine_card;  // --sound-card, or ""
    FmChipSet chips;
  };
  // The driver's own model decides the chips, even in a newer card: a 2.0 driver in a 16 still
  // gets one OPL2. Only an image of unknown model takes the chips of the configured card, or an
  // OPL3 when none is given.
  const Case cases[] = {
      {"a 2.0 driver", driver(CardModel::kSb20), "", FmChipSet::kOneOpl2},
      {"a Pro driver", driver(CardModel::kSbPro), "", FmChipSet::kTwoOpl2},
      {"a Pro 2 driver", driver(CardModel::kSbPro2), "", FmChipSet::kOpl3},
      {"a 16 driver", driver(CardModel::kSb16), "", FmChipSet::kOpl3},
      {"a 2.0 driver in a 16", driver(CardModel::kSb20), "sb16:I7", FmChipSet::kOneOpl2},
      {"another driver in a Pro", qtest::Bytes(300, 0x90), "sbpro", FmChipSet::kTwoOpl2},
      {"another driver, no card given", qtest::Bytes(300, 0x90), "", FmChipSet::kOpl3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::MachineOptions options;
    options.sound_card = c.machine_card;
    ASSERT_EQ(pc::sbk::configure_sound(options), "");
    // Chosen before start(), since the synthesizer is already loaded when start() returns.
    pc::sbk::sound_config().device = pc::sbk::MidiDeviceKind::kFm;
    FarBytes image(c.image);
    start(image);
    auto* fm = dynamic_cast<pc::sbk::FmSynthesizer*>(pc::sbk::midi_driver().loaded_synthesizer());
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->chip_set(), c.chips);
    // Ends the driver while its image is still alive, as the image goes out of scope with this
    // pass.
    ASSERT_EQ(dos::ctmdTerminate(), 0);
  }
}

TEST_F(Ctmidi, TheFmChipsPlayTheTuneSetTheStatusWordAndAStopFadesOutWithin10Ms) {
  pc::sbk::sound_config().device = pc::sbk::MidiDeviceKind::kFm;
  FarBytes image(driver(CardModel::kSb16));
  start(image);
  FarBytes tune(qtest::one_note_tune(2));  // one second
  ASSERT_EQ(dos::ctmdPrepareMidiStart(tune.data()), 0);
  ASSERT_EQ(dos::ctmdPlayMidiMusic(), 0);
  std::size_t start_frame = sink.samples.size() / 2;
  pc::clock().advance_by_ms(999);
  EXPECT_NE(status, 0);
  pc::clock().advance_by_ms(1.1);
  EXPECT_EQ(status, 0);
  EXPECT_GT(sink.peak(start_frame, start_frame + 22050), 1000);
  // The tune stays prepared after it ends, so it plays again without another ctmdPrepareMidiStart.
  ASSERT_EQ(dos::ctmdPlayMidiMusic(), 0);
  pc::clock().advance_by_ms(200);
  std::size_t stop_frame = sink.samples.size() / 2;
  ASSERT_EQ(dos::ctmdStopMidiMusic(), 0);
  pc::clock().advance_by_ms(500);
  // The note was sounding at full strength; it ramps down over 441 frames, no step.
  constexpr std::size_t kFade = 441, kMs = 44;
  int before = sink.peak(stop_frame - kFade, stop_frame);
  ASSERT_GT(before, 1000);
  // The first millisecond must still be loud, which rules out a sudden cut.
  EXPECT_GT(sink.peak(stop_frame, stop_frame + kMs), before / 2);
  // The last millisecond covers frames 397 to 441 of the fade. A straight ramp has 44/441 of its
  // level left at frame 397, just under a tenth.
  EXPECT_LT(sink.peak(stop_frame + kFade - kMs, stop_frame + kFade), before / 10);
  EXPECT_EQ(sink.peak(stop_frame + kFade, sink.samples.size() / 2), 0);
}

TEST_F(Ctmidi, ATuneMustBeACompleteFileInsideTheProgramsMemory) {
  FarBytes image(driver(CardModel::kSb20));
  start(image);
  // A complete tune in ordinary host memory, so its location is the only reason to refuse it.
  static const qtest::Bytes outside = qtest::one_note_tune(1);
  EXPECT_EQ(dos::ctmdPrepareMidiStart(outside.data()), dos::kCtmdBadMusic);
  qtest::Bytes whole = qtest::one_note_tune(1);
  FarBytes truncated(qtest::Bytes(whole.begin(), whole.end() - 1));
  EXPECT_EQ(dos::ctmdPrepareMidiStart(truncated.data()), dos::kCtmdBadMusic);
  FarBytes text(qtest::Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(dos::ctmdPrepareMidiStart(text.data()), dos::kCtmdBadMusic);
  // None of the refused files was kept, so there is nothing to play.
  EXPECT_EQ(dos::ctmdPlayMidiMusic(), dos::kCtmdNoMusic);
  EXPECT_EQ(dos::ctmdPrepareMidiStart(nullptr), dos::kCtmdBadArgument);
}

TEST_F(Ctmidi, TerminateTakesTheDriverOffTheMixer) {
  FarBytes image(driver(CardModel::kSb20));
  start(image);
  FarBytes tune(qtest::one_note_tune(2));
  ASSERT_EQ(dos::ctmdPrepareMidiStart(tune.data()), 0);
  ASSERT_EQ(dos::ctmdPlayMidiMusic(), 0);
  pc::clock().advance_by_ms(100);
  ASSERT_EQ(dos::ctmdTerminate(), 0);
  std::size_t end = sink.samples.size() / 2 + 441;  // after the stop's fade
  pc::clock().advance_by_ms(300);
  EXPECT_EQ(sink.peak(end, sink.samples.size() / 2), 0);
  // CTmidiDrv still points at the image; the driver itself is no longer started.
  EXPECT_EQ(dos::ctmdPlayMidiMusic(), dos::kCtmdNotStarted);
}

}  // namespace

TEST_F(Ctmidi, ATuneIsReadOncePerFileAndAgainOnlyWhenItsBytesChange) {
  FarBytes image(driver(CardModel::kSb20));
  start(image);
  auto& d = pc::sbk::midi_driver();
  FarBytes tune(qtest::one_note_tune(2));
  // The program restarts a tune by resetting, preparing and playing it again.
  for (int restart = 0; restart < 3; ++restart) {
    // Neither the reset nor the tune still playing from the previous pass makes the driver read
    // the file again.
    ASSERT_EQ(dos::ctmdResetMidiDriver(), 0);
    ASSERT_EQ(dos::ctmdPrepareMidiStart(tune.data()), 0);
    ASSERT_EQ(dos::ctmdPlayMidiMusic(), 0);
    pc::clock().advance_by_ms(100);
  }
  EXPECT_EQ(d.tunes_read, 1u);
  EXPECT_EQ(d.sequencer.end_frame(), pc::frame_at(1000000));

  // New bytes at the same address are a new tune: half a second long.
  qtest::Bytes shorter = qtest::one_note_tune(1);
  // The copy goes into the old tune's buffer, so it has to fit. Leftover bytes of the longer tune
  // may follow it without spoiling the read.
  ASSERT_LE(shorter.size(), tune.size());
  std::memcpy(tune.data(), shorter.data(), shorter.size());
  ASSERT_EQ(dos::ctmdPrepareMidiStart(tune.data()), 0);
  EXPECT_EQ(d.tunes_read, 2u);
  EXPECT_EQ(d.sequencer.end_frame(), pc::frame_at(500000));

  // A file that does not read is refused every time, and read once.
  qtest::Bytes bad = qtest::one_note_tune(1);
  bad[bad.size() - 4] = 0xF1;  // a system message inside the track
  FarBytes broken(bad);
  EXPECT_EQ(dos::ctmdPrepareMidiStart(broken.data()), dos::kCtmdBadMusic);
  EXPECT_EQ(dos::ctmdPrepareMidiStart(broken.data()), dos::kCtmdBadMusic);
  // The failed prepare also dropped the half-second tune that was ready before it.
  EXPECT_EQ(dos::ctmdPlayMidiMusic(), dos::kCtmdNoMusic);
  // One read each for the long tune, the short one and the broken one: the second try at the
  // broken file was answered from the remembered failure.
  EXPECT_EQ(d.tunes_read, 3u);
}
