// SPDX-License-Identifier: GPL-2.0-or-later
// Frames to the page's audio (web/page.js schedules them and keeps their levels).
#include "host/web/web_audio.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, page_play_frames, (const std::int16_t* stereo, int frames, int play), {
  if (Module.page)
    Module.page.playFrames(HEAP16.subarray(stereo >> 1, (stereo >> 1) + frames * 2), play);
});
// clang-format on

namespace host {

void WebAudioSink::write(const std::int16_t* stereo, std::size_t frames) {
  page_play_frames(stereo, static_cast<int>(frames), play_ ? 1 : 0);
}

}  // namespace host
