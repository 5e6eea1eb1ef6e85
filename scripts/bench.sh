#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds and runs every benchmark in bench/ and prints one table: figure, peer, goal,
# measured (min/median/max over the repetitions) and ratio, the figures of
# docs/performance.md.
# Usage: scripts/bench.sh [BUILD_DIR]
#   REPS=N            repetitions of each benchmark (default 3)
#   QUORVEX_BENCH_GB=1  also the 1 GB folder set (about 3 GB of free disk for a while)
#   BENCH_FILTER=RE   only the benchmarks whose names match RE
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${REPS:-3}
filter=${BENCH_FILTER:-.}
cmake -S . -B "$build" -G Ninja -DQUORVEX_BENCH=ON >/dev/null
cmake --build "$build" -j4 >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The window's benchmark needs a display: a virtual one where there is none.
display=()
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
for b in bench_start_up bench_screen bench_text bench_pictures bench_sound bench_fm bench_music \
         bench_demo bench_window bench_install bench_qdiskset bench_disk_formats; do
  echo "bench: running $b" >&2
  run=("$build/bench/$b")
  [ "$b" = bench_window ] && run=("${display[@]}" "${run[@]}")
  if ! "${run[@]}" --benchmark_repetitions="$reps" --benchmark_filter="$filter" \
       --benchmark_out="$out/$b.json" --benchmark_out_format=json >/dev/null 2>"$out/$b.err"; then
    echo "bench: $b failed:" >&2
    cat "$out/$b.err" >&2
  fi
done
python3 bench/report.py "$out"/*.json
