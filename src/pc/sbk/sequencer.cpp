// The sequencer: events go out between render calls, so each lands on its own frame.
#include "pc/sbk/sequencer.h"

#include <algorithm>

#include "pc/audio.h"

namespace pc::sbk {

std::uint64_t frame_of(Micros t) {
  return frame_at(t);
}

void Sequencer::load(Tune tune) {
  tune_ = std::move(tune);
  loaded_ = true;
  playing_ = false;
  next_ = 0;
  position_ = 0;
  end_frame_ = frame_of(tune_.length);
}

void Sequencer::clear() {
  tune_ = Tune{};
  loaded_ = false;
  playing_ = false;
  next_ = 0;
  position_ = 0;
  end_frame_ = 0;
}

void Sequencer::start() {
  if (!loaded_) return;
  playing_ = true;
  next_ = 0;
  position_ = 0;
}

void Sequencer::stop() {
  playing_ = false;
}

void Sequencer::dispatch_due(MidiOut& synth) {
  const std::size_t count = tune_.events.size();
  while (next_ < count && frame_of(tune_.events[next_].time) <= position_) {
    const MidiEvent& e = tune_.events[next_++];
    synth.send(e.status, e.data1, e.data2);
  }
  // Ends on its last frame, not one render later, so the end is seen at once.
  if (next_ == count && position_ >= end_frame_) playing_ = false;
}

void Sequencer::mix(float* out, std::size_t frames, MidiOut& synth) {
  std::size_t done = 0;
  const std::size_t count = tune_.events.size();
  if (playing_) dispatch_due(synth);
  while (done < frames) {
    std::size_t chunk = frames - done;
    if (playing_) {
      std::uint64_t until = next_ < count ? frame_of(tune_.events[next_].time) : end_frame_;
      chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, until - position_));
    }
    synth.render(out + 2 * done, chunk);
    done += chunk;
    if (playing_) {
      position_ += chunk;
      dispatch_due(synth);
    }
  }
}

}  // namespace pc::sbk
