#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets (clang, libFuzzer with ASan/UBSan) and runs each for SECONDS
# (default 60) from its seeds in fuzz/corpus/<name>/. Found inputs are kept in
# build-fuzz/corpus-<name>/ for the next run; a crash stops with its input in build-fuzz/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUORVEX_FUZZ=ON -DQUORVEX_SANITIZE=ON \
  -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j4

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build-fuzz/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for name in "${targets[@]}"; do
  target=build-fuzz/fuzz/$name
  seeds=fuzz/corpus/${name#fuzz_}
  work=build-fuzz/corpus-$name
  mkdir -p "$work"
  args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=1
        -artifact_prefix="build-fuzz/$name-")
  # Disk images are whole floppies: the fuzzer must be able to grow an input to one.
  [ "$name" = fuzz_fat_image ] && args+=(-max_len=1474560)
  # A config.ini of more than 4096 bytes is refused whole: let inputs grow past that.
  [ "$name" = fuzz_game_config ] && args+=(-max_len=8192)
  dirs=("$work")
  [ -d "$seeds" ] && dirs+=("$seeds")
  echo "-- $name (${seconds} s)"
  if ! "$target" "${args[@]}" "${dirs[@]}" 2>"build-fuzz/$name.log"; then
    tail -n 30 "build-fuzz/$name.log"
    failed+=("$name")
  else
    grep -E "^Done|^#[0-9]+.*DONE" "build-fuzz/$name.log" | tail -n 1 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: found a fault in: ${failed[*]} (inputs: build-fuzz/<target>-crash-*)" >&2
  exit 1
fi
