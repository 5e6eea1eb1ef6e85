#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The page: builds quorvex-setup with Debian's emscripten into build-web/ and serves it on
# 127.0.0.1 (QUORVEX_WEB_PORT, default 8080). With --test, runs the browser tests instead.
# Usage: scripts/web.sh [--test]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=serve
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  *) echo "usage: scripts/web.sh [--test]" >&2; exit 2 ;;
esac

packages=(emscripten node-acorn chromium timgm6mb-soundfont nodejs)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
command -v npm >/dev/null || {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
}
# Debian's emscripten finds its acorn among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The native build: qtexts for the Big5 headers, the demo machine, and the tests' reference.
bash scripts/setup.sh build

out=build-web
deps=$out/deps
mkdir -p "$deps"
# zlib and libpng from Debian's source packages, built with emcc by the web build.
if ! compgen -G "$deps/zlib-*/zlib.h" >/dev/null || ! compgen -G "$deps/libpng-*/png.h" >/dev/null; then
  apt_dir=$root/$deps/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  apt-get "${apt_opts[@]}" update -q >/dev/null
  (cd "$deps" && apt-get "${apt_opts[@]}" source --download-only zlib libpng1.6 >/dev/null 2>&1)
  tar -xf "$deps"/zlib_*.orig.tar.* -C "$deps"
  tar -xf "$deps"/libpng1.6_*.orig.tar.* -C "$deps"
fi
mkdir -p "$deps/include"
ln -sfn /usr/include/CLI "$deps/include/CLI"

(cd web && npm ci --no-audit --no-fund --loglevel=error)

emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEX_HOST_BUILD="$root/build" -DQUORVEX_WEB_DEPS="$root/$deps" \
  -DQUORVEX_CLI11_INCLUDE="$root/$deps/include" >/dev/null
cmake --build "$out/cmake" -j4

# The page's folder: the program, the page, the libraries, the soundfont and the demo set.
page=$out/page
rm -rf "$page"
mkdir -p "$page/demo/start" "$page/demo/floppies"
cp "$out/cmake/src/quorvex-setup.js" "$out/cmake/src/quorvex-setup.wasm" "$page/"
cp web/index.html web/page.js web/page.css "$page/"
cp web/node_modules/js-synthesizer/dist/js-synthesizer.min.js \
   web/node_modules/js-synthesizer/externals/libfluidsynth-2.4.6.js \
   web/node_modules/fflate/umd/index.js "$page/"
mv "$page/index.js" "$page/fflate.js"
cp -L /usr/share/sounds/sf2/TimGM6mb.sf2 "$page/TimGM6mb.sf2"
start_files=()
for f in build/demo/start/*; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in cmake_install.cmake|CTestTestfile.cmake|Makefile|build.ninja) continue ;; esac
  cp "$f" "$page/demo/start/"
  start_files+=("\"$(basename "$f")\"")
done
cp build/demo/floppies/disk[123].img "$page/demo/floppies/"
(IFS=,; echo "{\"start\":[${start_files[*]}],\"floppies\":[\"disk1.img\",\"disk2.img\",\"disk3.img\"]}") \
  >"$page/demo/manifest.json"

if [ "$mode" = test ]; then
  exec node web/test/run-tests.mjs "$page" build
fi
exec node web/serve.mjs "$page" "${QUORVEX_WEB_PORT:-8080}"
