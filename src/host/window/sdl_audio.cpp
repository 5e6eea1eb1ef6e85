// SPDX-License-Identifier: GPL-2.0-or-later
// Queued audio: a small cushion of silence ahead of the sound absorbs the uneven steps in
// which machine time catches up with real time.
#include "host/window/sdl_audio.h"

#include <vector>

#include "host/window/alsa_quiet.h"
#include "host/window/sdl_library.h"
#include "messages/messages.h"

namespace host {
namespace {
constexpr std::size_t kCushionFrames = pc::kSampleRate / 20;   // 50 ms
constexpr std::size_t kMaxQueuedFrames = pc::kSampleRate / 2;  // beyond this we are late: drop
constexpr std::size_t kBytesPerFrame = 4;
}  // namespace

std::unique_ptr<SdlAudioSink> SdlAudioSink::open(std::string& error) {
  if (!load_sdl(&error)) return nullptr;
  silence_alsa_errors();  // our one line below says it when no device opens
  if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = msg::trf("no audio output: %s", {sdl().GetError()});
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = pc::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioDeviceID dev = sdl().OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (dev == 0) {
    error = msg::trf("no audio output: %s", {sdl().GetError()});
    sdl().QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioSink> sink(new SdlAudioSink(dev));
  sink->queue_silence(kCushionFrames);
  sdl().PauseAudioDevice(dev, 0);
  return sink;
}

SdlAudioSink::~SdlAudioSink() {
  sdl().CloseAudioDevice(device_);
  sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::queue_silence(std::size_t frames) {
  std::vector<std::uint8_t> zeros(frames * kBytesPerFrame, 0);
  sdl().QueueAudio(device_, zeros.data(), static_cast<Uint32>(zeros.size()));
}

void SdlAudioSink::write(const std::int16_t* stereo, std::size_t frames) {
  std::size_t queued = sdl().GetQueuedAudioSize(device_) / kBytesPerFrame;
  if (queued == 0) queue_silence(kCushionFrames);  // ran dry: rebuild the cushion
  if (queued > kMaxQueuedFrames) return;
  sdl().QueueAudio(device_, stereo, static_cast<Uint32>(frames * kBytesPerFrame));
}

}  // namespace host
