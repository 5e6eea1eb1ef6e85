// SPDX-License-Identifier: GPL-2.0-or-later
// The audio device of the window front end, fed by the mixer as machine time passes.
#pragma once

#include <SDL2/SDL_audio.h>

#include <memory>
#include <string>

#include "pc/audio.h"

namespace host {

class SdlAudioSink final : public pc::AudioSink {
 public:
  // Opens the default output device; nullptr and the reason when there is none.
  static std::unique_ptr<SdlAudioSink> open(std::string& error);
  ~SdlAudioSink() override;
  SdlAudioSink(const SdlAudioSink&) = delete;
  SdlAudioSink& operator=(const SdlAudioSink&) = delete;

  void write(const std::int16_t* stereo, std::size_t frames) override;

 private:
  explicit SdlAudioSink(SDL_AudioDeviceID device) : device_(device) {}
  void queue_silence(std::size_t frames);

  SDL_AudioDeviceID device_;
};

}  // namespace host
