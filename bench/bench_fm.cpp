// SPDX-License-Identifier: GPL-2.0-or-later
// The card's FM synthesizer: a dense tune (16 channels of chords, 500 note-ons a second)
// rendered through each of the card's chip sets and through the soundfont, in times real
// time, the card's whole path beside its chips alone on the same register writes; and how closely
// each OPL2 core follows Nuked OPL3 playing as an OPL2, over every patch of the shipped bank. Run:
// build/bench/bench_fm
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/sbk/card_output.h"
#include "pc/sbk/fm/fm_chips.h"
#include "pc/sbk/fm/fm_synthesizer.h"
#include "pc/sbk/midi_file.h"
#include "pc/sbk/sequencer.h"
#include "pc/sbk/sound_config.h"
#include "pc/sbk/synthesizer.h"

namespace {

using pc::sbk::FmChipSet;
using pc::sbk::Opl2Core;

constexpr int kTuneSeconds = 60;
constexpr int kTicksPerQuarter = 480;  // at 120 bpm: 960 ticks a second
constexpr int kBeatTicks = 60;         // 16 beats a second
constexpr int kChannelsPerBeat = 8;
constexpr int kChordNotes = 4;  // 8 chords of 4 on each of 16 beats: 512 note-ons a second

void put_vlq(std::vector<std::uint8_t>& b, std::uint32_t v) {
  std::uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n-- > 0) b.push_back(static_cast<std::uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

// Every beat, eight of the sixteen channels (in turn) strike a four-note chord that lasts
// two beats; each channel has a program of its own, channel 10 plays the drums.
pc::sbk::Tune dense_tune() {
  std::vector<std::uint8_t> track;
  std::uint32_t last = 0;
  auto event = [&](std::uint32_t tick, std::uint8_t s, std::uint8_t d1, std::uint8_t d2) {
    put_vlq(track, tick - last);
    last = tick;
    track.insert(track.end(), {s, d1, d2});
  };
  for (int ch = 0; ch < 16; ++ch) {
    put_vlq(track, 0);
    track.insert(track.end(), {static_cast<std::uint8_t>(0xC0 | ch),
                               static_cast<std::uint8_t>((ch * 8 + 1) % 128)});
  }
  const int beats = kTuneSeconds * 16;
  for (int beat = 0; beat <= beats + 1; ++beat) {
    auto tick = static_cast<std::uint32_t>(beat * kBeatTicks);
    for (int i = 0; i < kChannelsPerBeat; ++i) {
      // The chords struck two beats ago end now.
      if (beat >= 2) {
        int ch = ((beat - 2) * kChannelsPerBeat + i) % 16;
        int root = 48 + ((beat - 2) * 5 + i * 3) % 24;
        for (int n = 0; n < kChordNotes; ++n)
          event(tick, static_cast<std::uint8_t>(0x80 | ch),
                static_cast<std::uint8_t>(ch == 9 ? 35 + (root + n * 7) % 47 : root + n * 4), 0);
      }
      if (beat >= beats) continue;
      int ch = (beat * kChannelsPerBeat + i) % 16;
      int root = 48 + (beat * 5 + i * 3) % 24;
      for (int n = 0; n < kChordNotes; ++n)
        event(tick, static_cast<std::uint8_t>(0x90 | ch),
              static_cast<std::uint8_t>(ch == 9 ? 35 + (root + n * 7) % 47 : root + n * 4), 100);
    }
  }
  put_vlq(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                                    0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k'};
  for (int s = 24; s >= 0; s -= 8) file.push_back(static_cast<std::uint8_t>(track.size() >> s));
  file.insert(file.end(), track.begin(), track.end());
  pc::sbk::Tune tune;
  pc::sbk::read_tune(file.data(), file.size(), &tune, nullptr);
  return tune;
}

// "realtime_x": seconds of the tune per second of work.
void report_rate(benchmark::State& state, const pc::sbk::Tune& tune) {
  state.counters["realtime_x"] = benchmark::Counter(
      static_cast<double>(tune.length) / 1e6 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// The whole tune through the device in the mixer's chunks, and through the card's output
// stage when one is given.
void render_tune(benchmark::State& state, pc::sbk::MidiDevice& device,
                 pc::sbk::CardOutput* output = nullptr) {
  static const pc::sbk::Tune tune = dense_tune();
  pc::sbk::Sequencer seq;
  seq.load(tune);
  std::vector<float> out(2 * 4096);
  for (auto _ : state) {
    device.reset();
    if (output) output->reset();
    seq.start();
    while (seq.playing()) {
      out.assign(out.size(), 0.0f);
      seq.mix(out.data(), 4096, device);
      if (output) output->process(out.data(), 4096);
    }
    benchmark::DoNotOptimize(out.data());
  }
  report_rate(state, tune);
}

void BM_FmDenseTune(benchmark::State& state, FmChipSet set, Opl2Core core) {
  pc::sbk::FmSynthesizer fm(set, pc::sbk::default_fm_bank(), core);
  render_tune(state, fm);
}
BENCHMARK_CAPTURE(BM_FmDenseTune, Opl3, FmChipSet::kOpl3, pc::sbk::kOpl2Core)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FmDenseTune, Opl2, FmChipSet::kOneOpl2, pc::sbk::kOpl2Core)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FmDenseTune, DualOpl2, FmChipSet::kTwoOpl2, pc::sbk::kOpl2Core)
    ->Unit(benchmark::kMillisecond);
// The other OPL2 cores, for the choice between them.
BENCHMARK_CAPTURE(BM_FmDenseTune, Opl2Mame, FmChipSet::kOneOpl2, Opl2Core::kMame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FmDenseTune, Opl2Woody, FmChipSet::kOneOpl2, Opl2Core::kWoody)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FmDenseTune, Opl2Nuked, FmChipSet::kOneOpl2, Opl2Core::kNukedAsOpl2)
    ->Unit(benchmark::kMillisecond);

// The card's whole path (sequencer, synthesizer, the card's output stage) beside its chips
// alone replaying the same register writes at the same frames: what the synthesizer itself
// costs on top of its cores.
void BM_FmCardPath(benchmark::State& state, FmChipSet set) {
  pc::sbk::FmSynthesizer fm(set, pc::sbk::default_fm_bank());
  pc::sbk::CardOutput output;
  render_tune(state, fm, &output);
}
BENCHMARK_CAPTURE(BM_FmCardPath, Opl3, FmChipSet::kOpl3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FmCardPath, Opl2, FmChipSet::kOneOpl2)->Unit(benchmark::kMillisecond);

void BM_FmCoresAlone(benchmark::State& state, FmChipSet set) {
  static const pc::sbk::Tune tune = dense_tune();
  // The writes the synthesizer makes for the tune, recorded once.
  std::vector<pc::sbk::FmRegisterWrite> writes;
  std::uint64_t frames = 0;
  {
    pc::sbk::FmSynthesizer fm(set, pc::sbk::default_fm_bank());
    fm.record_writes(&writes);
    pc::sbk::Sequencer seq;
    seq.load(tune);
    seq.start();
    std::vector<float> out(2 * 4096);
    while (seq.playing()) {
      seq.mix(out.data(), 4096, fm);
      frames += 4096;
    }
    fm.record_writes(nullptr);
  }
  std::vector<float> out(2 * 4096);
  for (auto _ : state) {
    pc::sbk::FmChips chips(set);
    std::uint64_t at = 0;
    std::size_t next = 0;
    while (at < frames) {
      // Up to the next write, in the mixer's chunks at most.
      std::uint64_t until = next < writes.size() ? std::min(writes[next].frame, frames) : frames;
      auto n = static_cast<std::size_t>(std::min<std::uint64_t>(until - at, 4096));
      if (n > 0) {
        out.assign(2 * n, 0.0f);
        chips.render(out.data(), n);
        at += n;
      }
      while (next < writes.size() && writes[next].frame <= at) {
        chips.write(writes[next].chip, writes[next].reg, writes[next].value);
        ++next;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  report_rate(state, tune);
}
BENCHMARK_CAPTURE(BM_FmCoresAlone, Opl3, FmChipSet::kOpl3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FmCoresAlone, Opl2, FmChipSet::kOneOpl2)->Unit(benchmark::kMillisecond);

void BM_SoundfontDenseTune(benchmark::State& state) {
  std::string error;
  auto synth = pc::sbk::Synthesizer::open(pc::sbk::find_soundfont("").found, &error);
  if (!synth) {
    state.SkipWithError(error.c_str());
    return;
  }
  render_tune(state, *synth);
}
BENCHMARK(BM_SoundfontDenseTune)->Unit(benchmark::kMillisecond);

// --- How closely an OPL2 core follows the reference --------------------------------------

constexpr std::size_t kHeldFrames = pc::kSampleRate / 2;
constexpr std::size_t kReleasedFrames = pc::kSampleRate / 2;
constexpr std::size_t kWindow = pc::kSampleRate / 100;  // 10 ms
constexpr double kFloorDb = -60;
constexpr int kHarmonics = 16;
constexpr double kPi = 3.14159265358979323846;

// One patch: a key held half a second, then released for half a second; the left side.
std::vector<float> render_patch(Opl2Core core, int channel, int program, int key) {
  pc::sbk::FmSynthesizer fm(FmChipSet::kOneOpl2, pc::sbk::default_fm_bank(), core);
  auto ch = static_cast<std::uint8_t>(channel);
  fm.send(static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(program), 0);
  fm.send(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key), 100);
  std::vector<float> stereo(2 * (kHeldFrames + kReleasedFrames));
  fm.render(stereo.data(), kHeldFrames);
  fm.send(static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0);
  fm.render(stereo.data() + 2 * kHeldFrames, kReleasedFrames);
  std::vector<float> left(stereo.size() / 2);
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
  return left;
}

double db(double power) {
  return std::max(kFloorDb, 10 * std::log10(power + 1e-30));
}

// Level in dB of each 10 ms window.
std::vector<double> envelope(const std::vector<float>& s) {
  std::vector<double> out;
  for (std::size_t w = 0; w + kWindow <= s.size(); w += kWindow) {
    double sum = 0;
    for (std::size_t i = w; i < w + kWindow; ++i) sum += double{s[i]} * s[i];
    out.push_back(db(sum / kWindow));
  }
  return out;
}

// Power at the first harmonics of f over the held part after its first 100 ms, in dB
// below the strongest of them.
std::vector<double> harmonics(const std::vector<float>& s, double f) {
  std::vector<double> out;
  std::size_t from = pc::kSampleRate / 10, to = kHeldFrames;
  for (int h = 1; h <= kHarmonics; ++h) {
    double w = 2 * kPi * f * h / pc::kSampleRate, re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
      re += s[i] * std::cos(w * static_cast<double>(i));
      im += s[i] * std::sin(w * static_cast<double>(i));
    }
    out.push_back(10 * std::log10((re * re + im * im) / double(to - from) + 1e-30));
  }
  double top = *std::max_element(out.begin(), out.end());
  for (double& v : out) v = std::max(kFloorDb, v - top);
  return out;
}

double mean_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] <= kFloorDb && b[i] <= kFloorDb) continue;
    sum += std::fabs(a[i] - b[i]);
    ++n;
  }
  return n ? sum / n : 0;
}

// Over the 128 programs (on middle C) and the 47 percussion keys: the mean difference of the
// 10 ms levels ("envelope_dB") and of the harmonic profile ("harmonics_dB") from Nuked OPL3
// in its OPL2 mode, the core modelled on the chip's own circuit.
void BM_Opl2CoreAgainstNuked(benchmark::State& state, Opl2Core core) {
  double envelope_db = 0, harmonics_db = 0;
  for (auto _ : state) {
    envelope_db = harmonics_db = 0;
    int patches = 0;
    for (int p = 0; p < 128 + 47; ++p) {
      int channel = p < 128 ? 0 : 9, program = p < 128 ? p : 0, key = p < 128 ? 60 : p - 128 + 35;
      auto reference = render_patch(Opl2Core::kNukedAsOpl2, channel, program, key);
      auto candidate = render_patch(core, channel, program, key);
      envelope_db += mean_difference(envelope(reference), envelope(candidate));
      double f = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      if (p < 128)
        harmonics_db += mean_difference(harmonics(reference, f), harmonics(candidate, f));
      ++patches;
    }
    envelope_db /= patches;
    harmonics_db /= 128;
  }
  state.counters["envelope_dB"] = envelope_db;
  state.counters["harmonics_dB"] = harmonics_db;
}
BENCHMARK_CAPTURE(BM_Opl2CoreAgainstNuked, Mame, Opl2Core::kMame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Opl2CoreAgainstNuked, Woody, Opl2Core::kWoody)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
