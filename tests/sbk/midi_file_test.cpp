// SPDX-License-Identifier: GPL-2.0-or-later
// The MIDI file walker and reader: lengths from chunks, times from tempo, malformed files.
#include "pc/sbk/midi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/smf_builder.h"

namespace {

using qtest::Bytes;
using qtest::chunk;
using qtest::concat;
using qtest::header;
using qtest::track;

// Hand-built byte strings go to two functions that read MIDI files. smf_length walks the chunks
// from a pointer and a count of visible bytes and gives the file's length, or 0 when no whole file
// is there. read_tune turns the same kind of bytes into a Tune, whose events and length are in
// microseconds, or returns false and sets an error text. Every test builds its own bytes, so no
// state passes from one to the next and their order does not matter.
TEST(MidiFileLength, IsFoundByWalkingTheHeaderAndTheAnnouncedTracks) {
  // The header announces two tracks and the XFIH chunk stands between them. Its bytes belong to
  // the length, but it must not count as a track, or the walk would end before the second one.
  Bytes file = concat({header(1, 2, 96), track({0x00, 0xFF, 0x2F, 0x00}),
                       chunk("XFIH", {1, 2, 3}),  // a chunk of another kind is skipped
                       track({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00})});
  Bytes with_tail = file;
  // The 100 bytes after the last track mean the length has to come from the chunk sizes, not from
  // the size passed in.
  with_tail.insert(with_tail.end(), 100, 0xEE);
  EXPECT_EQ(pc::sbk::smf_length(with_tail.data(), with_tail.size()), file.size());
  EXPECT_EQ(pc::sbk::smf_length(file.data(), file.size()), file.size());
  // One byte short of the last track: the walk never looks past what it may see.
  EXPECT_EQ(pc::sbk::smf_length(file.data(), file.size() - 1), 0u);
  Bytes not_midi = file;
  not_midi[0] = 'X';
  EXPECT_EQ(pc::sbk::smf_length(not_midi.data(), not_midi.size()), 0u);
  // A null pointer gives 0 even with a size that is not zero.
  EXPECT_EQ(pc::sbk::smf_length(nullptr, 100), 0u);
}

TEST(MidiFileRead, TimesFollowTheTempoAndTheTuneEndsAtItsLastEndOfTrack) {
  // Division 96; 120 bpm, then after one quarter 60 bpm. Track 2 ends one quarter later
  // than its last note.
  Bytes file = concat({header(1, 2, 96),
                       track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                              0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1000000 us
                              0x00, 0xFF, 0x2F, 0x00}),
                       track({0x00, 0x90, 60, 100,  // note on at 0
                              0x60, 64, 90,         // running status: note on at 0.5 s
                              0x60, 0x80, 60, 0,    // off at 1.5 s
                              0x00, 0xC5, 12,       // program change, one data byte
                              0x60, 0xFF, 0x2F, 0x00})});
  pc::sbk::Tune tune;
  std::string error;
  ASSERT_TRUE(pc::sbk::read_tune(file.data(), file.size(), &tune, &error)) << error;
  // Only the four channel messages become events. The tempo and end-of-track events shape the
  // times and the length but are not stored.
  ASSERT_EQ(tune.events.size(), 4u);
  EXPECT_EQ(tune.events[0].time, 0);
  EXPECT_EQ(tune.events[1].time, 500000);
  // The byte 64 has its top bit clear, so it is data and the status before it applies again. The
  // stored event carries that status in full.
  EXPECT_EQ(tune.events[1].status, 0x90);
  EXPECT_EQ(tune.events[1].data1, 64);
  // The first 96 ticks take 500000 us, the next 96 take 1000000 us, together 1500000. The tempo
  // change stands in track 1 and the notes in track 2, so a tempo has to apply to all tracks from
  // its tick on.
  EXPECT_EQ(tune.events[2].time, 1500000);
  EXPECT_EQ(tune.events[3].status, 0xC5);
  EXPECT_EQ(tune.events[3].data1, 12);
  // The end event comes 96 ticks after the last message, at 1000000 us a quarter: 1500000 +
  // 1000000.
  EXPECT_EQ(tune.length, 2500000);
}

TEST(MidiFileRead, SmpteTimeAndSimultaneousEventsKeepTrackOrder) {
  // 25 frames a second, 40 ticks a frame: one millisecond a tick.
  Bytes file =
      concat({header(1, 2, 0xE728),
              track({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}),
              track({0x00, 0x91, 62, 100, 0x00, 0xFF, 0x2F, 0x00})});
  pc::sbk::Tune tune;
  ASSERT_TRUE(pc::sbk::read_tune(file.data(), file.size(), &tune, nullptr));
  ASSERT_EQ(tune.events.size(), 3u);
  EXPECT_EQ(tune.events[0].status, 0x90);
  // Both note-ons fall on tick 0, and the one from the earlier track comes first.
  EXPECT_EQ(tune.events[1].status, 0x91);
  // The delta bytes 0x83 0x60 carry seven bits each: 3 * 128 + 96 = 480 ticks.
  EXPECT_EQ(tune.events[2].time, 480000);  // 480 ticks
  EXPECT_EQ(tune.length, 480000);
}

TEST(MidiFileRead, SkipsSystemExclusiveAndOtherMetaEvents) {
  // The sysex length of 3 includes the closing 0xF7. A skip that is one byte off would take the
  // next delta from the wrong place and lose the note.
  Bytes file = concat({header(0, 1, 96), track({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,  // sysex
                                                0x00, 0xFF, 0x03, 0x02, 'h',  'i',   // track name
                                                0x00, 0x90, 60,   100,               // note
                                                0x00, 0xFF, 0x2F, 0x00})});
  pc::sbk::Tune tune;
  ASSERT_TRUE(pc::sbk::read_tune(file.data(), file.size(), &tune, nullptr));
  ASSERT_EQ(tune.events.size(), 1u);
  EXPECT_EQ(tune.events[0].data1, 60);
}

TEST(MidiFileRead, RefusesMalformedFiles) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // Each file breaks one rule and otherwise stays close to a good one. In the last, the delta is
  // 15 * 2097152 + 2097151 = 33554431 ticks; at one tick a quarter and half a second a quarter
  // that is about 4660 hours.
  const Case cases[] = {
      {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
      {"format 3", concat({header(3, 1, 96), track({0x00, 0xFF, 0x2F, 0x00})})},
      {"no tracks", header(1, 0, 96)},
      {"division zero", concat({header(0, 1, 0), track({0x00, 0xFF, 0x2F, 0x00})})},
      {"bad SMPTE rate", concat({header(0, 1, 0xE528), track({0x00, 0xFF, 0x2F, 0x00})})},
      {"five-byte delta",
       concat({header(0, 1, 96), track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})})},
      {"data byte first", concat({header(0, 1, 96), track({0x00, 60, 100})})},
      {"note cut short", concat({header(0, 1, 96), track({0x00, 0x90, 60})})},
      {"data byte with top bit", concat({header(0, 1, 96), track({0x00, 0x90, 60, 0x90})})},
      {"sysex past its track", concat({header(0, 1, 96), track({0x00, 0xF0, 0x10, 1, 2})})},
      {"meta past its track", concat({header(0, 1, 96), track({0x00, 0xFF, 0x01, 0x05, 'a'})})},
      {"short tempo", concat({header(0, 1, 96), track({0x00, 0xFF, 0x51, 0x02, 1, 2})})},
      {"zero tempo", concat({header(0, 1, 96), track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})})},
      {"system message", concat({header(0, 1, 96), track({0x00, 0xF2, 0x00, 0x00})})},
      {"missing track", concat({header(1, 2, 96), track({0x00, 0xFF, 0x2F, 0x00})})},
      {"over four hours", concat({header(0, 1, 1), track({0x8F, 0xFF, 0xFF, 0x7F, 0x90, 60, 1})})},
  };
  for (const auto& c : cases) {
    pc::sbk::Tune tune;
    std::string error;
    EXPECT_FALSE(pc::sbk::read_tune(c.file.data(), c.file.size(), &tune, &error)) << c.what;
    // A refusal must also come with a text, not just a false result.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(MidiFileRead, ATrackWithoutItsEndEventEndsAtItsLastEvent) {
  Bytes file = concat({header(0, 1, 96), track({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0})});
  pc::sbk::Tune tune;
  ASSERT_TRUE(pc::sbk::read_tune(file.data(), file.size(), &tune, nullptr));
  // No tempo event is given, so the default of 120 bpm holds: 96 ticks are one quarter, 500000 us.
  EXPECT_EQ(tune.length, 500000);
}

}  // namespace
