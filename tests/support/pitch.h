// SPDX-License-Identifier: GPL-2.0-or-later
// The fundamental of a stretch of sound by YIN (de Cheveigne and Kawahara, 2002): the
// cumulative mean normalised difference, its first dip below a threshold, refined by a
// parabola through its neighbours.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace qtest {

// Hz of the fundamental of `x` (at `rate` Hz) between lo_hz and hi_hz; 0 when none is found.
inline double yin_pitch(const std::vector<double>& x, double rate, double lo_hz, double hi_hz,
                        double threshold = 0.15) {
  auto max_lag = static_cast<std::size_t>(rate / lo_hz) + 2;
  auto min_lag = static_cast<std::size_t>(rate / hi_hz);
  if (x.size() < 2 * max_lag || min_lag < 2) return 0;
  std::size_t window = x.size() - max_lag;
  std::vector<double> d(max_lag + 1, 0.0), cmnd(max_lag + 1, 1.0);
  for (std::size_t lag = 1; lag <= max_lag; ++lag) {
    double sum = 0;
    for (std::size_t i = 0; i < window; ++i) {
      double diff = x[i] - x[i + lag];
      sum += diff * diff;
    }
    d[lag] = sum;
  }
  double running = 0;
  for (std::size_t lag = 1; lag <= max_lag; ++lag) {
    running += d[lag];
    cmnd[lag] = running > 0 ? d[lag] * double(lag) / running : 1.0;
  }
  std::size_t best = 0;
  for (std::size_t lag = min_lag; lag < max_lag; ++lag) {
    if (cmnd[lag] < threshold) {
      while (lag + 1 < max_lag && cmnd[lag + 1] < cmnd[lag]) ++lag;
      best = lag;
      break;
    }
  }
  if (best == 0) {  // no dip under the threshold: the deepest one
    best = min_lag;
    for (std::size_t lag = min_lag; lag < max_lag; ++lag)
      if (cmnd[lag] < cmnd[best]) best = lag;
  }
  double a = cmnd[best - 1], b = cmnd[best], c = cmnd[best + 1];
  double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
  return rate / (double(best) + shift);
}

inline double cents(double hz, double reference_hz) {
  return 1200 * std::log2(hz / reference_hz);
}

}  // namespace qtest
