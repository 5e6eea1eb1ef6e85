// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer: a minute of music rendered offline, and the memory the default soundfont
// takes. Run: build/bench/bench_sound
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/sbk/midi_file.h"
#include "pc/sbk/sequencer.h"
#include "pc/sbk/sound_config.h"
#include "pc/sbk/synthesizer.h"

namespace {

std::string default_soundfont() {
  return pc::sbk::find_soundfont("").found;
}

pc::sbk::Tune demo_tune(const char* name) {
  std::ifstream f(std::string(QUORVEX_BINARY_DIR) + "/demo/sound/" + name, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  pc::sbk::Tune tune;
  pc::sbk::read_tune(bytes.data(), bytes.size(), &tune, nullptr);
  return tune;
}

// A minute of the busiest test tune, repeated as the music test repeats it, in the mixer's
// chunks of 4096 frames. The counter "realtime_x" is seconds of music per second of work.
void BM_RenderOneMinute(benchmark::State& state) {
  std::string error;
  auto synth = pc::sbk::Synthesizer::open(default_soundfont(), &error);
  if (!synth) {
    state.SkipWithError(error.c_str());
    return;
  }
  pc::sbk::Sequencer seq;
  seq.load(demo_tune("qel5.mid"));
  constexpr std::size_t kMinute = 60 * pc::kSampleRate;
  constexpr std::size_t kChunk = 4096;
  std::vector<float> out(2 * kChunk);
  for (auto _ : state) {
    seq.start();
    for (std::size_t done = 0; done < kMinute; done += kChunk) {
      if (!seq.playing()) seq.start();
      out.assign(out.size(), 0.0f);
      seq.mix(out.data(), kChunk, *synth);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["realtime_x"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderOneMinute)->Unit(benchmark::kMillisecond);

// Heap the synthesizer holds once the default soundfont is loaded (samples included).
void BM_SynthesizerMemory(benchmark::State& state) {
  std::size_t held = 0;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    std::string error;
    auto synth = pc::sbk::Synthesizer::open(default_soundfont(), &error);
    if (!synth) {
      state.SkipWithError(error.c_str());
      return;
    }
    held = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(synth.get());
  }
  state.counters["heap_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SynthesizerMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
