// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound output: the mixer's frames go to WebAudio as machine time passes.
#pragma once

#include "pc/audio.h"

namespace host {

class WebAudioSink final : public pc::AudioSink {
 public:
  // play: heard through the page's audio context (a real-time run); a virtual-time run only
  // measures its levels for the page.
  explicit WebAudioSink(bool play) : play_(play) {}
  void write(const std::int16_t* stereo, std::size_t frames) override;

 private:
  bool play_;
};

}  // namespace host
