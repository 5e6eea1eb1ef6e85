// SPDX-License-Identifier: GPL-2.0-or-later
// The sequencer sends each event on its own frame and stops on the tune's last frame.
#include "pc/sbk/sequencer.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/audio.h"

namespace {

struct Recorder : pc::sbk::MidiOut {
  std::uint64_t frame = 0;
  std::vector<std::pair<std::uint64_t, std::uint8_t>> sent;  // (frame, status)
  void send(std::uint8_t status, std::uint8_t, std::uint8_t) override {
    sent.emplace_back(frame, status);
  }
  void render(float* out, std::size_t frames) override {
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] += 0.5f;
    frame += frames;
  }
};

pc::sbk::Tune tune_of(std::vector<pc::sbk::MidiEvent> events, pc::Micros length) {
  pc::sbk::Tune t;
  t.events = std::move(events);
  t.length = length;
  return t;
}

TEST(Sequencer, SendsEventsOnTheirFramesAcrossRenderCalls) {
  pc::sbk::Sequencer seq;
  // 10 ms is frame 441, 100 ms frame 4410.
  seq.load(tune_of({{0, 0x90, 60, 100}, {10000, 0x91, 62, 100}, {100000, 0x80, 60, 0}}, 500000));
  seq.start();
  Recorder out;
  std::vector<float> buf(2 * 1000);
  for (int i = 0; i < 10; ++i) seq.mix(buf.data(), 1000, out);
  ASSERT_EQ(out.sent.size(), 3u);
  EXPECT_EQ(out.sent[0], (std::pair<std::uint64_t, std::uint8_t>{0, 0x90}));
  EXPECT_EQ(out.sent[1], (std::pair<std::uint64_t, std::uint8_t>{441, 0x91}));
  EXPECT_EQ(out.sent[2], (std::pair<std::uint64_t, std::uint8_t>{4410, 0x80}));
  EXPECT_TRUE(seq.playing());
  EXPECT_EQ(seq.position(), 10000u);
}

TEST(Sequencer, StopsOnTheLastFrameEvenWhenARenderEndsThere) {
  pc::sbk::Sequencer seq;
  seq.load(tune_of({{0, 0x90, 60, 100}}, 100000));  // ends on frame 4410
  seq.start();
  Recorder out;
  std::vector<float> buf(2 * 4410);
  seq.mix(buf.data(), 4409, out);
  EXPECT_TRUE(seq.playing());
  seq.mix(buf.data(), 1, out);
  EXPECT_FALSE(seq.playing());
  EXPECT_EQ(seq.position(), 4410u);
  // The synthesizer keeps sounding after the end (release tails), and start plays it again.
  EXPECT_EQ(out.frame, 4410u);
  seq.mix(buf.data(), 100, out);
  EXPECT_EQ(out.frame, 4510u);
  seq.start();
  seq.mix(buf.data(), 10, out);
  EXPECT_EQ(out.sent.size(), 2u);
  EXPECT_TRUE(seq.playing());
}

TEST(Sequencer, ATuneOfNoLengthEndsAtOnce) {
  pc::sbk::Sequencer seq;
  seq.load(tune_of({}, 0));
  seq.start();
  Recorder out;
  std::vector<float> buf(2 * 16);
  seq.mix(buf.data(), 16, out);
  EXPECT_FALSE(seq.playing());
}

// More events at one instant than the card's port takes at once: the burst goes out on the
// instant, the rest at the port's rate, and the tune ends when the last one has gone. The
// port is the card's, so starting the tune again does not make room.
TEST(Sequencer, ACrowdedInstantGoesOutAtThePortsRateAndARestartDoesNotRefillIt) {
  using pc::sbk::kPortBurstEvents;
  using pc::sbk::kPortEventsPerSecond;
  const std::size_t extra = 100;
  std::vector<pc::sbk::MidiEvent> events(kPortBurstEvents + extra, {0, 0x90, 60, 100});
  pc::sbk::Sequencer seq;
  seq.load(tune_of(events, 0));
  seq.start();
  Recorder out;
  std::vector<float> buf(2 * 4096);
  const std::uint64_t per_event =
      (pc::kSampleRate + kPortEventsPerSecond - 1) / kPortEventsPerSecond;
  // Frame by frame, so the port gains no room after the tune has ended.
  while (seq.playing() && out.frame < pc::kSampleRate) seq.mix(buf.data(), 1, out);
  ASSERT_EQ(out.sent.size(), events.size());
  struct Case {
    std::size_t event;
    std::uint64_t frame;
  };
  const Case cases[] = {{0, 0},
                        {kPortBurstEvents - 1, 0},
                        {kPortBurstEvents, per_event},
                        {kPortBurstEvents + 1, 2 * per_event},
                        {kPortBurstEvents + extra - 1, extra * per_event}};
  for (const Case& c : cases) {
    // The rate is exact on average: each wait is within a frame of 1/rate.
    EXPECT_NEAR(static_cast<double>(out.sent[c.event].first), static_cast<double>(c.frame),
                1.0 + static_cast<double>(c.frame) / per_event)
        << "event " << c.event;
    EXPECT_LE(out.sent[c.event].first, c.frame) << "event " << c.event;
  }
  EXPECT_FALSE(seq.playing());
  EXPECT_EQ(seq.position(), out.sent.back().first);

  // At once again: the port has room for only a few events.
  seq.start();
  std::size_t before = out.sent.size();
  seq.mix(buf.data(), 1, out);
  EXPECT_LE(out.sent.size() - before, 2u);
  EXPECT_TRUE(seq.playing());

  // After a rest of a burst's worth of time the port takes a whole burst at once again.
  seq.stop();
  seq.mix(buf.data(), kPortBurstEvents * pc::kSampleRate / kPortEventsPerSecond + 1, out);
  seq.start();
  before = out.sent.size();
  seq.mix(buf.data(), 1, out);
  EXPECT_EQ(out.sent.size() - before, kPortBurstEvents);
}

}  // namespace
