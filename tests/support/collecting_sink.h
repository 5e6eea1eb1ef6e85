// SPDX-License-Identifier: GPL-2.0-or-later
// An audio sink that keeps every stereo sample the mixer writes, for tests to inspect.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pc/audio.h"

namespace qtest {

struct CollectingSink : pc::AudioSink {
  std::vector<std::int16_t> samples;  // left and right, interleaved
  void write(const std::int16_t* s, std::size_t frames) override {
    samples.insert(samples.end(), s, s + frames * 2);
  }
  // Loudest sample in frames [from, to).
  int peak(std::size_t from, std::size_t to) const {
    int p = 0;
    for (std::size_t i = 2 * from; i < 2 * to && i < samples.size(); ++i)
      p = std::max(p, std::abs(static_cast<int>(samples[i])));
    return p;
  }
};

}  // namespace qtest
