// SPDX-License-Identifier: GPL-2.0-or-later
// The sequencer: events go out between render calls, so each lands on its own frame.
#include "pc/sbk/sequencer.h"

#include <algorithm>

#include "pc/audio.h"

namespace pc::sbk {
namespace {

constexpr std::uint64_t kEventRoom = kSampleRate;
constexpr std::uint64_t kPortRoom = kPortBurstEvents * kEventRoom;

}  // namespace

std::uint64_t frame_of(Micros t) {
  return frame_at(t);
}

Sequencer::Sequencer() {
  reset();
}

void Sequencer::load(Tune tune) {
  load(std::make_shared<const Tune>(std::move(tune)));
}

void Sequencer::load(std::shared_ptr<const Tune> tune) {
  tune_ = std::move(tune);
  playing_ = false;
  next_ = 0;
  position_ = 0;
  end_frame_ = tune_ ? frame_of(tune_->length) : 0;
}

void Sequencer::clear() {
  load(nullptr);
}

void Sequencer::reset() {
  clear();
  port_room_ = kPortRoom;
}

void Sequencer::start() {
  if (!tune_) return;
  playing_ = true;
  next_ = 0;
  position_ = 0;
}

void Sequencer::stop() {
  playing_ = false;
}

void Sequencer::dispatch_due(MidiOut& synth) {
  const auto& events = tune_->events;
  while (next_ < events.size() && frame_of(events[next_].time) <= position_ &&
         port_room_ >= kEventRoom) {
    const MidiEvent& e = events[next_++];
    port_room_ -= kEventRoom;
    synth.send(e.status, e.data1, e.data2);
  }
  // Ends on its last frame, not one render later, so the end is seen at once.
  if (next_ == events.size() && position_ >= end_frame_) playing_ = false;
}

std::uint64_t Sequencer::frames_to_next_step() const {
  const auto& events = tune_->events;
  if (next_ == events.size()) return end_frame_ - position_;
  std::uint64_t due = frame_of(events[next_].time);
  if (due > position_) return due - position_;
  // Due already: waiting for the port (dispatch_due sent everything it had room for).
  return (kEventRoom - port_room_ + kPortEventsPerSecond - 1) / kPortEventsPerSecond;
}

void Sequencer::pass_frames(std::uint64_t frames) {
  port_room_ = std::min(kPortRoom, port_room_ + frames * kPortEventsPerSecond);
}

void Sequencer::mix(float* out, std::size_t frames, MidiOut& synth) {
  std::size_t done = 0;
  if (playing_) dispatch_due(synth);
  while (done < frames) {
    std::size_t chunk = frames - done;
    if (playing_)
      chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, frames_to_next_step()));
    synth.render(out + 2 * done, chunk);
    done += chunk;
    pass_frames(chunk);
    if (playing_) {
      position_ += chunk;
      dispatch_due(synth);
    }
  }
}

}  // namespace pc::sbk
