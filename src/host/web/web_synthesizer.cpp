// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer in the page: the same FluidSynth, compiled to WebAssembly by js-synthesizer,
// driven from here through the page. It renders on demand in machine time as natively.
#include <emscripten.h>

#include <cstdlib>

#include "pc/audio.h"
#include "pc/sbk/synthesizer.h"

// clang-format off
// Loads the soundfont file (from the page's file system) into a new synthesizer; returns an
// empty string or what went wrong.
EM_ASYNC_JS(char*, page_synth_open, (const char* path, int rate, double gain), {
  var message = "";
  try {
    if (typeof JSSynth === "undefined") throw new Error("the page has no synthesizer");
    await JSSynth.waitForReady();
    var data = FS.readFile(UTF8ToString(path));
    if (Module.synth) Module.synth.close();
    var s = new JSSynth.Synthesizer();
    // No effects: a stop is silence at once and the sound has no effects unit's history.
    s.init(rate, {reverbActive : false, chorusActive : false, initialGain : gain});
    await s.loadSFont(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
    Module.synth = s;
  } catch (e) {
    message = String(e && e.message ? e.message : e);
  }
  var bytes = lengthBytesUTF8(message) + 1;
  var out = _malloc(bytes);
  stringToUTF8(message, out, bytes);
  return out;
});
EM_JS(void, page_synth_send, (int status, int data1, int data2), {
  var s = Module.synth;
  if (!s) return;
  var ch = status & 15;
  switch (status & 0xF0) {
    case 0x80:
      s.midiNoteOff(ch, data1);
      break;
    case 0x90:
      if (data2 === 0)
        s.midiNoteOff(ch, data1);
      else
        s.midiNoteOn(ch, data1, data2);
      break;
    case 0xA0:
      s.midiKeyPressure(ch, data1, data2);
      break;
    case 0xB0:
      s.midiControl(ch, data1, data2);
      break;
    case 0xC0:
      s.midiProgramChange(ch, data1);
      break;
    case 0xD0:
      s.midiChannelPressure(ch, data1);
      break;
    case 0xE0:
      s.midiPitchBend(ch, data1 | (data2 << 7));
      break;
  }
});
// Adds frames of the synthesizer into out (interleaved stereo floats) and tells the page their
// level, with the frame they start at.
EM_JS(void, page_synth_render, (float* out, int frames, double first_frame), {
  var s = Module.synth;
  if (!s) return;
  var c = Module.synthChannels;
  if (!c || c[0].length !== frames)
    c = Module.synthChannels = [ new Float32Array(frames), new Float32Array(frames) ];
  s.render(c);
  var base = out >> 2, peak = 0;
  for (var i = 0; i < frames; ++i) {
    var l = c[0][i], r = c[1][i];
    HEAPF32[base + 2 * i] += l;
    HEAPF32[base + 2 * i + 1] += r;
    peak = Math.max(peak, Math.abs(l), Math.abs(r));
  }
  if (Module.page) Module.page.synthLevel(first_frame, frames, peak);
});
EM_JS(void, page_synth_call, (int what), {
  var s = Module.synth;
  if (!s) return;
  if (what === 0) {
    s.midiAllNotesOff();
    for (var ch = 0; ch < 16; ++ch) {
      s.midiControl(ch, 121, 0);  // reset all controllers
      s.midiPitchBend(ch, 8192);
    }
  } else if (what === 1) {
    s.midiAllSoundsOff();
  } else {
    s.midiSystemReset();
  }
});
// clang-format on

namespace pc::sbk {
namespace {
// As natively: FluidSynth's own default (0.2) leaves a General MIDI tune far below full scale.
constexpr double kGain = 0.5;
}  // namespace

std::unique_ptr<Synthesizer> Synthesizer::open(const std::string& soundfont, std::string* error) {
  char* message = page_synth_open(soundfont.c_str(), kSampleRate, kGain);
  std::string why = message ? message : "the synthesizer cannot be started";
  std::free(message);
  if (!why.empty()) {
    if (error) *error = soundfont + ": " + why;
    return nullptr;
  }
  std::unique_ptr<Synthesizer> s(new Synthesizer());
  s->soundfont_ = soundfont;
  return s;
}

Synthesizer::~Synthesizer() = default;

void Synthesizer::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  page_synth_send(status, data1, data2);
}

void Synthesizer::render(float* out, std::size_t frames) {
  page_synth_render(out, static_cast<int>(frames), static_cast<double>(audio().frames_rendered()));
}

void Synthesizer::notes_off() {
  page_synth_call(0);
}

void Synthesizer::sounds_off() {
  page_synth_call(1);
}

void Synthesizer::reset() {
  page_synth_call(2);
}

}  // namespace pc::sbk
