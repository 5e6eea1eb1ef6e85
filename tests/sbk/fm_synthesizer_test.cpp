// SPDX-License-Identifier: GPL-2.0-or-later
// The FM synthesizer on each card's chips, heard through the spectrum of what it renders:
// how many notes sound, where they sound, and what the MIDI messages do to them.
#include "pc/sbk/fm/fm_synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sbk/fm_listening.h"

namespace {

using pc::sbk::FmChipSet;
using qtest::Listener;
using qtest::Message;
using qtest::note_hz;

constexpr std::size_t kSteadyFrom = pc::kSampleRate / 5;  // after 200 ms
// Listener::tone does not check its range, so a test using these bounds must have played at least
// 700 ms. The half second between them makes the Hann window's main lobe reach about 4 Hz either
// side, narrow enough to tell neighbouring semitones apart: notes 60 and 61 are some 15 Hz from
// each other.
constexpr std::size_t kSteadyTo = pc::kSampleRate * 7 / 10;

struct Card {
  const char* name;
  FmChipSet set;
  // One OPL2 has nine two-operator voices. The two-chip card also counts nine, since the chord is
  // centred and the same nine notes are expected on each side. OPL3 has eighteen, so its 12 is the
  // whole chord and not a limit.
  int chord_notes_heard;  // of a twelve-note chord of a one-voice patch
  bool sides_apart;       // a channel's pan puts it on one side only
};

const Card kCards[] = {
    {"Sound Blaster 2.0", FmChipSet::kOneOpl2, 9, false},
    {"Sound Blaster Pro", FmChipSet::kTwoOpl2, 9, true},
    {"Sound Blaster Pro 2 and 16", FmChipSet::kOpl3, 12, true},
};

// The notes among `notes` whose fundamental stands within 20 dB of the strongest, over
// frames [from, to).
std::vector<int> heard(const Listener& l, int side, const std::vector<int>& notes,
                       std::size_t from = kSteadyFrom, std::size_t to = kSteadyTo) {
  std::vector<double> power;
  for (int n : notes) power.push_back(l.tone(side, note_hz(n), from, to));
  // notes must not be empty, or there is no element to read here.
  double top = *std::max_element(power.begin(), power.end());
  std::vector<int> out;
  // Power divided by 100 is 20 dB. The comparison is strict, so complete silence, where each power
  // is 0, gives an empty list instead of all the notes. The order of notes is kept, which lets
  // callers compare with range().
  for (std::size_t i = 0; i < notes.size(); ++i)
    if (power[i] > top / 100) out.push_back(notes[i]);
  return out;
}

std::vector<int> range(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

// Channels count from 0 in these helpers, so the percussion channel 10 is ch 9. Values are not
// masked: ch must stay within 0 to 15 and data within 0 to 127.
Message on(int ch, int key, int velocity = 100) {
  return {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key),
          static_cast<std::uint8_t>(velocity)};
}
Message off(int ch, int key) {
  return {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0};
}
Message cc(int ch, int number, int value) {
  return {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(number),
          static_cast<std::uint8_t>(value)};
}
// A program change has one data byte; the 0 only fills the second argument of send.
Message program(int ch, int p) {
  return {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(p), 0};
}

TEST(FmSynthesizer, AHeldChordSoundsAsManyNotesAsTheCardHasVoicesAndTheLatestWin) {
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.name);
    Listener l(card.set);
    // All twelve notes are struck before any sound is rendered, so voices must be taken over by
    // order of arrival even when no time has passed between the notes.
    for (int n = 60; n < 72; ++n) l.send({on(0, n)});
    l.play(800);
    // The notes struck first are the ones taken over.
    std::vector<int> expected = range(72 - card.chord_notes_heard, 71);
    EXPECT_EQ(heard(l, 0, range(60, 71)), expected);
    EXPECT_EQ(heard(l, 1, range(60, 71)), expected);
  }
}

// Twelve layered notes would want 24 voices, more than any of the cards has. The result must equal
// that of the plain chord, so second layers give way first. They sound at 72 to 83, outside the
// notes looked for, and cannot be mistaken for a first layer.
TEST(FmSynthesizer, ASecondLayerNeverTakesAVoiceFromAHeldNote) {
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.name);
    Listener l(card.set);
    l.send({program(0, qtest::kLayered)});
    for (int n = 60; n < 72; ++n) l.send({on(0, n)});
    l.play(800);
    EXPECT_EQ(heard(l, 0, range(60, 71)), range(72 - card.chord_notes_heard, 71));
  }
}

TEST(FmSynthesizer, TheSoundBlaster20IsTheSameOnBothSides) {
  Listener l(FmChipSet::kOneOpl2);
  l.send({cc(0, 10, 0), on(0, 60), cc(1, 10, 127), on(1, 67)});
  l.play(300);
  // Two silent sides would be equal as well, so the test first makes sure that something sounds.
  ASSERT_GT(l.power(0, 0, l.frames()), 1e-4);
  for (std::size_t i = 0; i < l.frames(); ++i)
    ASSERT_EQ(l.samples[2 * i], l.samples[2 * i + 1]) << "frame " << i;
}

TEST(FmSynthesizer, AChannelPannedHardToOneSideIsSilentOnTheOther) {
  for (const Card& card : kCards) {
    if (!card.sides_apart) continue;
    SCOPED_TRACE(card.name);
    for (int pan : {0, 127}) {
      Listener l(card.set);
      l.send({cc(0, 10, pan), on(0, 60)});
      l.play(300);
      int loud = pan == 0 ? 0 : 1, quiet = 1 - loud;
      EXPECT_GT(l.power(loud, 0, l.frames()), 1e-4) << "pan " << pan;
      // Exactly zero, not just faint: one nonzero sample on the quiet side fails this.
      EXPECT_EQ(l.power(quiet, 0, l.frames()), 0.0) << "pan " << pan;
    }
    // Centred, a channel sounds on both sides alike.
    Listener centre(card.set);
    centre.send({on(0, 60)});
    centre.play(300);
    EXPECT_GT(centre.power(1, 0, centre.frames()), 1e-4);
    EXPECT_NEAR(
        qtest::decibels(centre.power(0, 0, centre.frames()) / centre.power(1, 0, centre.frames())),
        0, 0.5);
  }
}

TEST(FmSynthesizer, AProgramChangeChangesTheTimbre) {
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.name);
    // The overtones (harmonics 2 to 6) against the fundamental, in dB.
    double overtones[2];
    for (int p : {qtest::kSine, qtest::kBright}) {
      Listener l(card.set);
      l.send({program(0, p), on(0, 60)});
      l.play(800);
      double above = 0;
      for (int h = 2; h <= 6; ++h) above += l.tone(0, h * note_hz(60), kSteadyFrom, kSteadyTo);
      // The comparison serves as the index: 0 for the sine program, 1 for the bright one.
      overtones[p == qtest::kBright] =
          qtest::decibels(above / l.tone(0, note_hz(60), kSteadyFrom, kSteadyTo));
    }
    EXPECT_LT(overtones[0], -20);
    // Above 0 dB the five overtones together carry more power than the fundamental.
    EXPECT_GT(overtones[1], 0);
  }
}

// Power over 100 ms of the left side, from `ms` into the listener's sound.
double power_at(const Listener& l, double ms) {
  auto from = static_cast<std::size_t>(ms * pc::kSampleRate / 1000);
  return l.power(0, from, from + pc::kSampleRate / 10);
}

// Three listeners share one timeline: note on at 0, note off at 300 ms for two of them, pedal up
// at 900 ms, end at 1500 ms. The measurements at 750 and 1350 ms each come 450 ms after one of
// those events, long enough for the release to fall by 40 dB.
TEST(FmSynthesizer, NoteOffReleasesTheNoteAndTheSustainPedalHoldsItUntilItLifts) {
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.name);
    Listener held(card.set), released(card.set), pedal(card.set);
    for (Listener* l : {&held, &released, &pedal}) l->send({on(0, 60)});
    // The pedal goes down after the note is struck, so it must also hold notes that are already
    // sounding.
    pedal.send({cc(0, 64, 127)});
    for (Listener* l : {&held, &released, &pedal}) l->play(300);
    released.send({off(0, 60)});
    pedal.send({off(0, 60)});
    for (Listener* l : {&held, &released, &pedal}) l->play(600);
    pedal.send({cc(0, 64, 0)});
    for (Listener* l : {&held, &released, &pedal}) l->play(600);
    double before = power_at(held, 150);
    EXPECT_NEAR(qtest::decibels(power_at(held, 1350) / before), 0, 1);
    EXPECT_LT(qtest::decibels(power_at(released, 750) / before), -40);
    EXPECT_NEAR(qtest::decibels(power_at(pedal, 750) / before), 0, 1);
    EXPECT_LT(qtest::decibels(power_at(pedal, 1350) / before), -40);
  }
}

TEST(FmSynthesizer, PitchBendMovesSoundingNotesWithinItsRange) {
  struct Case {
    const char* what;
    std::vector<Message> messages;
    double note;
  };
  // A bend is 14 bits, low seven first, with 8192 as the centre. 0x00, 0x60 is 96 * 128 = 12288,
  // half of the way up, so a range of 12 semitones gives 6 and note 66. Without a range message
  // full bend is 2 semitones. Controllers 101 and 100 select the bend range and must come before
  // controller 6, which sets it.
  const Case cases[] = {
      {"no bend", {}, 60},
      {"full bend up", {{0xE0, 0x7F, 0x7F}}, 62},
      {"full bend down", {{0xE0, 0x00, 0x00}}, 58},
      {"range of 12 semitones, half up",
       {cc(0, 101, 0), cc(0, 100, 0), cc(0, 6, 12), {0xE0, 0x00, 0x60}},
       66},
  };
  for (const Card& card : kCards) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(card.name) + ", " + c.what);
      Listener l(card.set);
      // Struck before the bend arrives, so the pitch of a voice already in use has to change.
      l.send({on(0, 60)});
      for (const Message& m : c.messages) l.send({m});
      l.play(800);
      double at = l.tone(0, note_hz(c.note), kSteadyFrom, kSteadyTo);
      // Half a semitone is about 7 Hz here, beyond the window's main lobe, so a tone at the right
      // pitch leaves little power at this one.
      double beside = l.tone(0, note_hz(c.note + 0.5), kSteadyFrom, kSteadyTo);
      EXPECT_GT(qtest::decibels(at / beside), 20);
      // Keeps a ratio of two near-silences from passing as a clear tone.
      EXPECT_GT(at, 1e-4);
    }
  }
}

TEST(FmSynthesizer, VolumeExpressionAndVelocityFollowTheGeneralMidiCurve) {
  struct Case {
    const char* what;
    std::vector<Message> messages;
    int velocity;
    double decibels;  // against velocity 127 at full volume and expression
  };
  // Each case lowers one factor and leaves the others at 127, so its expected value is that
  // factor's alone: 64 gives about -11.9 dB, 32 about -23.9 dB. The last case sends no volume
  // message and thereby checks that a channel starts at 100, about -4.2 dB.
  const Case cases[] = {
      {"expression 64", {cc(0, 7, 127), cc(0, 11, 64)}, 127, 40 * std::log10(64.0 / 127)},
      {"volume 32", {cc(0, 7, 32)}, 127, 40 * std::log10(32.0 / 127)},
      {"velocity 64", {cc(0, 7, 127)}, 64, 40 * std::log10(64.0 / 127)},
      {"default volume 100", {}, 127, 40 * std::log10(100.0 / 127)},
  };
  Listener loudest(FmChipSet::kOpl3);
  loudest.send({cc(0, 7, 127), on(0, 60, 127)});
  loudest.play(800);
  double full = loudest.tone(0, note_hz(60), kSteadyFrom, kSteadyTo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Listener l(FmChipSet::kOpl3);
    for (const Message& m : c.messages) l.send({m});
    l.send({on(0, 60, c.velocity)});
    l.play(800);
    // The chip's level steps are 0.75 dB.
    EXPECT_NEAR(qtest::decibels(l.tone(0, note_hz(60), kSteadyFrom, kSteadyTo) / full), c.decibels,
                0.8);
  }
  // Volume 0 takes the note to the chip's quietest level, some 47 dB down.
  Listener silent(FmChipSet::kOpl3);
  silent.send({cc(0, 7, 127), on(0, 60, 127)});
  silent.play(300);
  // Sent while the note is held, so a volume change must reach voices that are sounding and not
  // just later notes.
  silent.send({cc(0, 7, 0)});
  silent.play(500);
  EXPECT_LT(qtest::decibels(power_at(silent, 600) / power_at(silent, 100)), -40);
}

TEST(FmSynthesizer, Channel10PlaysThePercussionKeysAtTheirOwnPitch) {
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.name);
    Listener drum(card.set), no_patch(card.set);
    // The program change must not affect the pitch: treated as melodic, key 38 would sound at note
    // 38 instead of the patch's fixed 72. Key 39 has no patch in the listening bank and must give
    // no sound at all.
    drum.send({program(9, qtest::kBright), on(9, qtest::kDrumKey)});
    no_patch.send({on(9, qtest::kDrumKey + 1)});
    drum.play(800);
    no_patch.play(800);
    EXPECT_EQ(heard(drum, 0, {qtest::kDrumKey, qtest::kDrumNote, qtest::kDrumNote + 1}),
              std::vector<int>{qtest::kDrumNote});
    EXPECT_EQ(no_patch.power(0, 0, no_patch.frames()), 0.0);
  }
}

TEST(FmSynthesizer, AllNotesOffReleasesAllSoundOffCutsAndSoundsOffIsSilentAtOnce) {
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.name);
    Listener notes(card.set), sound(card.set), driver(card.set);
    for (Listener* l : {&notes, &sound, &driver}) {
      l->send({on(0, 60), on(0, 64), on(1, 67)});
      l->play(300);
    }
    notes.send({cc(0, 123, 0)});
    sound.send({cc(0, 120, 0)});
    // Called on the synthesizer directly, not as a MIDI message, and it silences channel 1 along
    // with channel 0.
    driver.synth.sounds_off();
    // Taken before the next play, so it marks the first frame rendered after the cut.
    std::size_t cut = driver.frames();
    for (Listener* l : {&notes, &sound, &driver}) l->play(500);
    // Channel 0 goes quiet (slowly, or within 20 ms); channel 1 goes on.
    for (Listener* l : {&notes, &sound}) {
      EXPECT_EQ(heard(*l, 0, {60, 64, 67}, pc::kSampleRate * 6 / 10, pc::kSampleRate * 8 / 10),
                std::vector<int>{67});
    }
    // Power of note 60 over 50 ms, starting ms after the messages at 300 ms. So short a window
    // blurs tones by about 40 Hz, still less than the 68 Hz up to note 64.
    auto after = [&](const Listener& l, double ms) {
      auto from = static_cast<std::size_t>((300 + ms) * pc::kSampleRate / 1000);
      return l.tone(0, note_hz(60), from, from + pc::kSampleRate / 20);
    };
    // Both controllers end in silence on channel 0, so the difference shows only early: after 20
    // ms a released note still rings while a cut one is gone.
    EXPECT_GT(qtest::decibels(after(notes, 20) / after(sound, 20)), 30);
    // Samples are interleaved, so frame cut starts at index 2 * cut. Not even a short fade is
    // allowed.
    for (std::size_t i = 2 * cut; i < driver.samples.size(); ++i)
      ASSERT_EQ(driver.samples[i], 0.0f) << "sample " << i;
  }
}

TEST(FmSynthesizer, TheSameMessagesGiveTheSameSamples) {
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.name);
    Listener a(card.set), b(card.set);
    for (Listener* l : {&a, &b}) {
      // Covers modulation, bend, release and percussion in one run, so state left uninitialised or
      // shared between two synthesizers has many ways to show.
      l->send({program(0, qtest::kBright), on(0, 60), on(0, 64), {0xE0, 0x00, 0x50}});
      l->play(100);
      l->send({off(0, 60), on(9, qtest::kDrumKey)});
      l->play(200);
    }
    // Stops the test on a mismatch, since memcmp reads the same number of bytes from both.
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would differ.
    ASSERT_EQ(a.samples.size(), b.samples.size());
    EXPECT_EQ(std::memcmp(a.samples.data(), b.samples.data(), a.samples.size() * sizeof(float)), 0);
  }
}

}  // namespace
