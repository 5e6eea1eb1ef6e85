#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages quorvex-setup needs (only those missing) and builds it.
# Usage: scripts/setup.sh [--dev] [--no-build] [BUILD_DIR] [extra cmake arguments...]
#   --dev       also the developer tools: tests, benchmarks, fuzzing, formatting, packaging
#   --no-build  only the packages
# A build folder that exists keeps the generator it was made with; a new one uses Ninja.
set -euo pipefail
cd "$(dirname "$0")/.."

dev=0
no_build=0
while [ $# -gt 0 ]; do
  case "$1" in
    --dev) dev=1 ;;
    --no-build) no_build=1 ;;
    *) break ;;
  esac
  shift
done

# One package a line in each group, so additions merge.
build_packages=(
  build-essential
  cmake
  ninja-build
  pkg-config
  libsdl2-dev
  libasound2-dev
  libfluidsynth-dev
  libadplug-dev
  libfreetype-dev
  libpng-dev
  libimagequant-dev
  libcli11-dev
  libglib2.0-dev
  zlib1g-dev
  gettext  # xgettext, msgmerge and msgfmt: the messages' template and catalogues
  nettle-dev
  libarchive-dev  # zip, 7z and tar sets of disks
  libdsk4-dev  # ImageDisk, TeleDisk, CopyQM and the other floppy image formats
  freedoom  # its WAD's GENMIDI lump is the FM bank built into the program
  nasm  # the page's demo game, a DOS program
)
# Fonts the glyph files are made from, and the synthesizer's instruments.
run_packages=(
  xfonts-intl-chinese
  xfonts-base
  timgm6mb-soundfont
)
dev_packages=(
  clang
  libclang-rt-dev
  clang-format
  libgtest-dev
  libgmock-dev
  googletest
  libbenchmark-dev
  mtools
  dosfstools
  xvfb
  xauth
  dpkg-dev
  file
  lintian
  dosbox
  python3
  libdsk-utils  # dsktrans makes the tests' ImageDisk and TeleDisk images
  p7zip-full  # 7z makes the tests' 7z sets
)

packages=("${build_packages[@]}" "${run_packages[@]}")
[ "$dev" -eq 1 ] && packages+=("${dev_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "$no_build" -eq 1 ] && exit 0
build=${1:-build}
shift || true
generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
cmake -S . -B "$build" "${generator[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
