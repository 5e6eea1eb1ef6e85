// SPDX-License-Identifier: GPL-2.0-or-later
// The card's voice as a listener hears it through the music test, with the shipped bank and
// the driver files of each card: concert pitch, the chips a driver file's name chooses, no
// clipping, every drum key, no DC, and the demo tune that shows the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/sbk/driver_image.h"
#include "pc/sbk/fm/fm_synthesizer.h"
#include "pc/sbk/midi_driver.h"
#include "pc/sbk/midi_file.h"
#include "pc/sbk/sound_config.h"
#include "pc/volume.h"
#include "sound/music_test.h"
#include "sound/playback.h"
#include "support/collecting_sink.h"
#include "support/pitch.h"
#include "support/smf_builder.h"
#include "support/sound_fixture.h"

namespace {

using pc::sbk::FmChipSet;
using qtest::Bytes;

struct Card {
  const char* driver;
  const char* settings;
  FmChipSet chips;
};

const Card kCards[] = {
    {"CTMIDI2.DRV", "A220 I7 D1 ", FmChipSet::kOneOpl2},
    {"CTMIDIP.DRV", "A220 I7 D1 ", FmChipSet::kTwoOpl2},
    {"CTMIDIP2.DRV", "A220 I7 D1 ", FmChipSet::kOpl3},
    {"CTMIDI16.DRV", "A220 I5 D1 P330 H5 T3 ", FmChipSet::kOpl3},
};

// A MIDI message at a time in milliseconds.
struct Event {
  std::uint32_t ms;
  Bytes bytes;
};

// One track at 1 ms a tick (division 500, the default 120 bpm).
Bytes tune_of(std::vector<Event> events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.ms < b.ms; });
  Bytes body;
  std::uint32_t now = 0;
  auto delta = [&](std::uint32_t ticks) {
    std::uint8_t groups[5];
    int n = 0;
    do {
      groups[n++] = ticks & 0x7F;
      ticks >>= 7;
    } while (ticks);
    while (n-- > 0) body.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
  };
  for (const auto& e : events) {
    delta(e.ms - now);
    now = e.ms;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  delta(0);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  return qtest::concat({qtest::header(0, 1, 500), qtest::chunk("MTrk", body)});
}

Bytes note_on(int channel, int key, int velocity = 100) {
  return {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
          static_cast<std::uint8_t>(velocity)};
}
Bytes note_off(int channel, int key) {
  return {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0};
}
Bytes program(int channel, int p) {
  return {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(p)};
}
Bytes control(int channel, int number, int value) {
  return {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number),
          static_cast<std::uint8_t>(value)};
}

class CardVoice : public qtest::ListeningSoundTest {
 protected:
  // The music test on the card with tune 1 (`tune`, or the demo's), a key after `ms`: the
  // sound from the test's start on, left and right interleaved.
  std::vector<std::int16_t> play(const Card& card, double ms, const Bytes* tune = nullptr,
                                 int number = 1) {
    c.write("CONFIG.INI",
            std::string("DRIVE=") + card.driver + "\r\nSOUND=" + card.settings + "\r\n");
    if (tune) c.write("QEL1.MID", std::string(tune->begin(), tune->end()));
    sink.samples.clear();
    keys(std::string(static_cast<std::size_t>(number - 1), 'D') + "E");
    host.add(pc::clock().now_ms() + ms, "q");
    EXPECT_EQ(PlayTest(), 0);
    pc::clock().advance_by_ms(50);  // the stop's fade
    return sink.samples;
  }
  static FmChipSet chips_played() {
    auto* fm = dynamic_cast<pc::sbk::FmSynthesizer*>(pc::sbk::midi_driver().loaded_synthesizer());
    return fm ? fm->chip_set() : FmChipSet::kOneOpl2;
  }
};

// The first frame louder than `level`.
std::size_t onset(const std::vector<std::int16_t>& s, int level = 50) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i]) > level) return i / 2;
  return s.size() / 2;
}

std::vector<double> mono(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  std::vector<double> out;
  for (std::size_t f = from; f < to && 2 * f + 1 < s.size(); ++f)
    out.push_back((s[2 * f] + s[2 * f + 1]) / 2.0);
  return out;
}

constexpr double kFramesPerMs = pc::kSampleRate / 1000.0;

// The chip's frequency multiples (20h bits 0-3), as the YM3812's data sheet gives them.
constexpr double kMultiple[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};

// Whether the carrier sounds on the key as the bank means it (an octave above MIDI's, its
// offset added) with the modulator at a whole multiple of it: the carrier is then the tone's
// fundamental. The rectified and the pulsed sine (waveforms 2 and 3) repeat twice a turn, so
// a carrier of either sounds an octave up.
bool carrier_on_key(const pc::sbk::FmLayer& l) {
  int waveform = l.carrier.waveform & 0x07;
  double carrier =
      kMultiple[l.carrier.characteristic & 0x0F] * (waveform == 2 || waveform == 3 ? 2 : 1);
  double modulator = kMultiple[l.modulator.characteristic & 0x0F];
  double ratio = modulator / carrier;
  return carrier * std::exp2((12 + l.note_offset) / 12.0) == 1.0 && ratio == std::floor(ratio);
}

TEST_F(CardVoice, EveryTonalProgramOfTheShippedBankPlaysAtConcertPitchOnEveryCard) {
  // Concert pitch: A4 (MIDI 69) is 440 Hz, C4 (MIDI 60) 261.63 Hz.
  struct Note {
    int key;
    double hz;
  };
  const Note notes[] = {{69, 440.0}, {60, 261.626}};
  // Tonal: one layer whose carrier is on the key; not General MIDI's percussive and
  // sound-effect families (112-127). The others are voiced as bells, an octave or a fifth
  // away, on purpose.
  const pc::sbk::FmBank& bank = *pc::sbk::default_fm_bank();
  std::vector<int> programs;
  for (int p = 0; p < 112; ++p) {
    const pc::sbk::FmPatch& patch = bank.melodic[static_cast<std::size_t>(p)];
    // SynthBrass 1 modulates with full feedback on a pulsed sine: noise, whose period the
    // OPL3's core settles 23 cents sharp at C4 (the OPL2, on the same registers, is in tune).
    if (p == 62) continue;
    if (!patch.two_layers && carrier_on_key(patch.layers[0])) programs.push_back(p);
  }
  ASSERT_GE(programs.size(), 60u);
  constexpr std::uint32_t kNoteMs = 300, kStepMs = 350;
  std::vector<Event> events;
  std::uint32_t at = 0;
  int channel = 0;
  for (const Note& n : notes)
    for (int p : programs) {
      // The last note's tail is cut, so each note is heard alone.
      events.push_back({at, control(channel, 120, 0)});
      channel = 1 - channel;
      events.push_back({at, program(channel, p)});
      events.push_back({at, note_on(channel, n.key)});
      events.push_back({at + kNoteMs, note_off(channel, n.key)});
      at += kStepMs;
    }
  Bytes tune = tune_of(events);
  for (const Card& card : kCards) {
    SCOPED_TRACE(card.driver);
    auto s = play(card, at + 500.0, &tune);
    EXPECT_EQ(chips_played(), card.chips);
    std::size_t start = onset(s);
    std::size_t i = 0;
    for (const Note& n : notes)
      for (int p : programs) {
        // One turn of the chip's vibrato (6.1 Hz), so a vibrato averages out.
        std::size_t from = start + static_cast<std::size_t>((i * kStepMs + 100) * kFramesPerMs);
        std::size_t to = start + static_cast<std::size_t>((i * kStepMs + 265) * kFramesPerMs);
        ++i;
        double hz = qtest::yin_pitch(mono(s, from, to), pc::kSampleRate, 60, 1500, 0.1);
        EXPECT_NEAR(qtest::cents(hz, n.hz), 0, 5)
            << "program " << p << " key " << n.key << ": " << hz << " Hz";
      }
  }
}

TEST_F(CardVoice, ADriverFileWeDidNotMakeChoosesTheChipsByItsName) {
  // Random bytes under each card's driver name: mono or stereo, 9 or 18 voices, and whether
  // a note panned hard left stays on the left.
  struct Case {
    const char* name;
    FmChipSet chips;
    bool mono;
  };
  const Case cases[] = {
      {"CTMIDI2.DRV", FmChipSet::kOneOpl2, true},
      {"CTMIDIP.DRV", FmChipSet::kTwoOpl2, false},
      {"CTMIDIP2.DRV", FmChipSet::kOpl3, false},
      {"CTMIDI16.DRV", FmChipSet::kOpl3, false},
  };
  std::mt19937 random(27);
  Bytes left_note = tune_of({{0, program(0, 73)},
                             {0, control(0, 10, 0)},
                             {0, note_on(0, 69, 127)},
                             {900, note_off(0, 69)}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string bytes(3000, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    bytes[0] = 'M';  // not our header by chance
    c.write(k.name, bytes);
    const Card card = {k.name, "A220 I5 D1 P330 H5 T3 ", k.chips};
    auto s = play(card, 1000, &left_note);
    EXPECT_EQ(chips_played(), k.chips);
    double left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      left += std::abs(s[i]);
      right += std::abs(s[i + 1]);
    }
    ASSERT_GT(left, 1e6);
    if (k.mono) {
      EXPECT_EQ(left, right);
    } else {
      EXPECT_EQ(right, 0);
    }
  }
  // Our own header wins over the name: a 2.0 driver of ours under the 16's name.
  auto ours = pc::sbk::make_driver_image(0x0102, pc::sbk::CardModel::kSb20, "ours");
  c.write("CTMIDI16.DRV", std::string(ours.begin(), ours.end()));
  play(kCards[3], 500, &left_note);
  EXPECT_EQ(chips_played(), FmChipSet::kOneOpl2);
  // A driver named for the 16 does not start in a machine that holds a 2.0, as a driver of
  // ours for the 16 does not.
  c.write("CTMIDI16.DRV", std::string(3000, 'M'));
  pc::MachineOptions o;
  o.sound_card = "sb2";
  ASSERT_EQ(pc::sbk::configure_sound(o), "");
  c.write("CONFIG.INI", "DRIVE=CTMIDI16.DRV\r\nSOUND=A220 I7 D1 \r\n");
  EXPECT_EQ(DriveInit(), 2);
}

TEST_F(CardVoice, TheLoudestChordOfEighteenVoicesNeverClipsOnAnyCard) {
  // Every voice at full velocity, volume and expression, in unison on A4 (an octave up on
  // three channels, as one channel holds a key once), on the bank's loudest kinds of patch.
  for (int p : {0, 19, 38, 61, 80}) {
    std::vector<Event> events;
    int voices = 0;
    for (int ch = 0; ch < 16 && voices < 18; ++ch) {
      if (ch == 9) continue;
      events.push_back({0, program(ch, p)});
      events.push_back({0, control(ch, 7, 127)});
      for (int key : {69, 81}) {
        if (voices == 18 || (key == 81 && ch >= 3)) continue;
        events.push_back({10, note_on(ch, key, 127)});
        events.push_back({1500, note_off(ch, key)});
        ++voices;
      }
    }
    ASSERT_EQ(voices, 18);
    Bytes tune = tune_of(events);
    for (const Card& card : kCards) {
      SCOPED_TRACE(std::string(card.driver) + " program " + std::to_string(p));
      auto s = play(card, 1500, &tune);
      int peak = 0, clipped = 0;
      for (std::int16_t v : s) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        if (v >= 32767 || v <= -32767) ++clipped;
      }
      EXPECT_EQ(clipped, 0);
      EXPECT_GT(peak, 12000);  // loud indeed
    }
  }
}

TEST_F(CardVoice, EveryGeneralMidiDrumKeySoundsAboveTheLastKeysTail) {
  constexpr std::uint32_t kStepMs = 400;
  std::vector<Event> events;
  for (int key = 35; key <= 81; ++key) {
    std::uint32_t at = static_cast<std::uint32_t>(key - 35) * kStepMs + 200;
    events.push_back({at, note_on(9, key, 110)});
    events.push_back({at + 200, note_off(9, key)});
  }
  Bytes tune = tune_of(events);
  for (const Card& card : {kCards[0], kCards[3]}) {
    SCOPED_TRACE(card.driver);
    auto s = play(card, 47 * kStepMs + 500, &tune);
    // A key is heard when it adds sound in the low register or the high one (the power of
    // the samples, or of their steps from one sample to the next): a hi-hat over a tom.
    auto power = [&](std::size_t from, std::size_t to, bool steps) {
      double sum = 0;
      for (std::size_t f = from; f < to; ++f)
        for (std::size_t side = 0; side < 2; ++side) {
          double v = s[2 * f + side] - (steps ? s[2 * (f - 1) + side] : 0);
          sum += v * v;
        }
      return sum / double(to - from) + 1;
    };
    for (int key = 35; key <= 81; ++key) {
      auto at = static_cast<std::size_t>(((key - 35) * kStepMs + 200) * kFramesPerMs);
      auto ms = static_cast<std::size_t>(kFramesPerMs);
      double rise = 0;
      for (bool steps : {false, true})
        rise = std::max(
            rise, 10 * std::log10(power(at, at + 50 * ms, steps) / power(at - 50 * ms, at, steps)));
      EXPECT_GT(rise, 3) << "key " << key;
      EXPECT_GT(power(at, at + 50 * ms, false), 1e4) << "key " << key;  // above -35 dBFS
    }
  }
}

// The DC a meter sees: the mean of each 100 ms window, at every 50 ms; the largest, on
// either side.
int largest_window_mean(const std::vector<std::int16_t>& s) {
  constexpr std::size_t kWindow = 4410;
  double worst = 0;
  for (std::size_t side = 0; side < 2; ++side)
    for (std::size_t from = 0; 2 * (from + kWindow) <= s.size(); from += kWindow / 2) {
      double sum = 0;
      for (std::size_t i = 0; i < kWindow; ++i) sum += s[2 * (from + i) + side];
      worst = std::max(worst, std::abs(sum / kWindow));
    }
  return static_cast<int>(worst);
}

TEST_F(CardVoice, TheDemoTunesAndTheHalfSineAndPulseWaveformsCarryNoDc) {
  for (const Card& card : kCards)
    for (int tune = 1; tune <= 5; ++tune) {
      SCOPED_TRACE(std::string(card.driver) + " tune " + std::to_string(tune));
      auto s = play(card, 6000, nullptr, tune);
      EXPECT_LT(largest_window_mean(s), 150);
    }
  // The chips' half-sine and pulse waveforms alone: without the high-pass their offset is
  // hundreds.
  std::vector<Event> events;
  for (int p : {5, 6, 27, 31, 44, 83}) {
    std::uint32_t at = static_cast<std::uint32_t>(events.size()) * 100;
    events.push_back({at, program(0, p)});
    events.push_back({at, note_on(0, 60, 127)});
    events.push_back({at + 280, note_off(0, 60)});
  }
  Bytes tune = tune_of(events);
  EXPECT_LT(largest_window_mean(play(kCards[3], 2500, &tune)), 150);
}

TEST_F(CardVoice, TheFourthDemoTuneShowsWhichCardPlaysIt) {
  std::vector<std::vector<std::int16_t>> heard;
  for (const Card& card : kCards) heard.push_back(play(card, 5000, nullptr, 4));
  auto sides_differ = [](const std::vector<std::int16_t>& s) {
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
      if (s[i] != s[i + 1]) return true;
    return false;
  };
  EXPECT_FALSE(sides_differ(heard[0]));  // the 2.0 is mono
  EXPECT_TRUE(sides_differ(heard[1]));   // the Pro's two chips, one for each side
  EXPECT_NE(heard[0], heard[1]);
  EXPECT_NE(heard[1], heard[3]);  // the OPL3 of the 16 is not the Pro's two OPL2
  EXPECT_EQ(heard[2], heard[3]);  // the Pro 2 and the 16 hold the same chip
  // It holds more than nine notes at once and pans hard left and right.
  std::ifstream f(c.path() / "QEL4.MID", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(f)), {});
  pc::sbk::Tune tune;
  ASSERT_TRUE(pc::sbk::read_tune(bytes.data(), bytes.size(), &tune, nullptr));
  int held = 0, most = 0;
  bool left = false, right = false;
  for (const auto& e : tune.events) {
    int kind = e.status & 0xF0;
    if (kind == 0x90 && e.data2 > 0) most = std::max(most, ++held);
    if (kind == 0x80 || (kind == 0x90 && e.data2 == 0)) --held;
    if (kind == 0xB0 && e.data1 == 10) {
      left = left || e.data2 == 0;
      right = right || e.data2 == 127;
    }
  }
  EXPECT_GT(most, 9);
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

TEST_F(CardVoice, TheMusicVolumeScalesTheMusicAndTheSpeakerVolumeTheBeeps) {
  auto rms = [](const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (std::int16_t v : s) sum += double(v) * v;
    return std::sqrt(sum / double(s.size()));
  };
  auto full = play(kCards[3], 3000, nullptr, 1);
  pc::volumes().music = 50;
  auto half = play(kCards[3], 3000, nullptr, 1);
  pc::volumes() = {};
  EXPECT_NEAR(20 * std::log10(rms(half) / rms(full)), -12.04, 0.1);  // (50/100) squared
  // A beep is a square wave as loud as the tunes: its level is its RMS.
  for (int volume : {100, 50, 0}) {
    SCOPED_TRACE(volume);
    pc::volumes().speaker = volume;
    sink.samples.clear();
    dos::sound(440);
    pc::clock().advance_by_ms(100);
    dos::nosound();
    EXPECT_NEAR(sink.peak(0, sink.samples.size() / 2), 1475 * volume * volume / 10000, 1);
  }
  pc::volumes() = {};
  EXPECT_GT(rms(full), 1475 / 2);
  EXPECT_LT(rms(full), 1475 * 2);
}

}  // namespace
