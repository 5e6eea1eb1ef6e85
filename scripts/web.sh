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

packages=(emscripten node-acorn chromium timgm6mb-soundfont nodejs dpkg-dev nasm)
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

# Debian's source packages the web build compiles with emcc, each as "source-package folder
# binary-package": it is unpacked into deps/FOLDER-UPSTREAM_VERSION with Debian's patches
# applied. The version the installed binary package was built from comes first, so the page
# writes its files with the same code as the native program; then the newest offered. The
# page's folder carries each one as fetched (its source/ folder), with the soundfont's, which
# the page ships as Debian installed it.
source_packages=(
  "zlib zlib zlib1g"
  "libpng1.6 libpng libpng16-16"
  "adplug adplug libadplug-2.3.3-0"
  "timgm6mb-soundfont soundfont timgm6mb-soundfont"
)

# A private apt state whose sources are the deb-src form of the system's own deb lines (one-line
# files and deb822 stanzas alike), so the system's sources, keys and mirrors are what is used
# and nothing of the system's apt state changes.
apt_dir=$root/$deps/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=$(id -un)")
source_lists() {
  local system_list="" system_parts=""
  eval "$(apt-config shell system_list Dir::Etc::sourcelist/f system_parts Dir::Etc::sourceparts/d)"
  rm -rf "$apt_dir/sources.list.d"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  : >"$apt_dir/sources.list"
  local f
  for f in "$system_list" "$system_parts"*.list; do
    [ -f "$f" ] || continue
    sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >>"$apt_dir/sources.list"
  done
  for f in "$system_parts"*.sources; do
    [ -f "$f" ] || continue
    awk 'tolower($1) == "types:" { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) print "Types: deb-src"; else print; next }
         { print }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  if [ ! -s "$apt_dir/sources.list" ] && ! grep -qs -i '^types:.*deb-src' "$apt_dir/sources.list.d/"*.sources; then
    echo "web: apt has no deb lines to take deb-src lines from (in $system_list or $system_parts)" >&2
    exit 1
  fi
}

# The versions of a source package to try, best first.
source_versions() {
  local package=$1 binary=$2 installed="" v
  if dpkg-query -W -f='${Status}' "$binary" 2>/dev/null | grep -q 'install ok installed'; then
    installed=$(dpkg-query -W -f='${source:Version}' "$binary")
    echo "$installed"
  fi
  local offered=()
  mapfile -t offered < <(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null |
                         sed -n 's/^Version: //p' | sort -u)
  # Newest first, by Debian's own ordering of versions.
  local sorted=()
  for v in "${offered[@]}"; do
    local i=0
    while [ $i -lt ${#sorted[@]} ] && dpkg --compare-versions "${sorted[$i]}" gt "$v"; do i=$((i + 1)); done
    sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
  done
  for v in "${sorted[@]}"; do [ "$v" = "$installed" ] || echo "$v"; done
}

# The upstream version of a Debian version: without epoch and Debian revision.
upstream_version() {
  echo "$1" | sed -E 's/^[0-9]+://; s/-[^-]*$//'
}

listed=0
for entry in "${source_packages[@]}"; do
  read -r package folder binary <<<"$entry"
  stamp=$deps/$folder.unpacked
  if [ -f "$stamp" ] && [ -d "$deps/$(cat "$stamp")" ]; then
    continue
  fi
  if [ "$listed" -eq 0 ]; then
    source_lists
    echo "web: reading the source lists of apt's configured sources"
    if ! apt-get "${apt_opts[@]}" update -q >/dev/null; then
      echo "web: apt-get update failed for the deb-src form of the configured sources" >&2
      exit 1
    fi
    listed=1
  fi
  got=""
  while read -r version; do
    [ -n "$version" ] || continue
    echo "web: fetching the source package $package $version"
    if (cd "$deps" && apt-get "${apt_opts[@]}" source -q --download-only "$package=$version" >/dev/null); then
      got=$version
      break
    fi
    echo "web: $package $version cannot be fetched (apt's message above); trying the next version"
  done < <(source_versions "$package" "$binary")
  if [ -z "$got" ]; then
    echo "web: no version of the source package $package could be fetched from apt's sources" >&2
    exit 1
  fi
  file_version=$(echo "$got" | sed -E 's/^[0-9]+://')
  dsc=$deps/${package}_$file_version.dsc
  dir=$folder-$(upstream_version "$got")
  # One unpacked tree a package: the web build takes the only FOLDER-* it finds.
  rm -rf "${deps:?}/$folder-"*
  # apt has checked the files against the signed release; without Debian's keyring dpkg-source
  # can only say it cannot check the signature again.
  dpkg-source -x "$dsc" "$deps/$dir" 2> >(grep -v -E '^gpgv:|cannot verify inline signature' >&2) >/dev/null
  echo "$dir" >"$stamp"
done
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
page_files=(index.html page.css page.js drive_c.js floppy_check.js zip_disks.js
            key_bar.js page_text.js about.js c_tools.js screen_words.js manifest.webmanifest icon.svg)
for f in "${page_files[@]}"; do cp "web/$f" "$page/"; done
# Play: our player and DOSBox for the web (the API, the engine and its zip library), fetched
# when Play is first pressed.
mkdir -p "$page/play"
cp web/play.js "$page/play/"
for f in emulators.js wdosbox.js wdosbox.wasm wlibzip.js wlibzip.wasm; do
  cp "web/node_modules/emulators/dist/$f" "$page/play/"
done
cp web/node_modules/js-synthesizer/dist/js-synthesizer.min.js \
   web/node_modules/js-synthesizer/externals/libfluidsynth-2.4.6.js "$page/"
cp web/node_modules/fflate/umd/index.js "$page/fflate.js"
cp -L /usr/share/sounds/sf2/TimGM6mb.sf2 "$page/TimGM6mb.sf2"
start_files=()
for f in build/demo/start/*; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in cmake_install.cmake|CTestTestfile.cmake|Makefile|build.ninja) continue ;; esac
  cp "$f" "$page/demo/start/"
  start_files+=("\"$(basename "$f")\"")
done
# The demo disks as folders, whose files the page fetches once the program is up; as images
# for scripted runs (the offline copy leaves them out).
# The page's demo game is a DOS program its DOSBox runs (the native demo's is a program of this
# computer).
if [ ! -f build/demo/page-floppies/disk3.img ]; then
  echo "web: the page's demo floppies were not built (is nasm installed?)" >&2
  exit 1
fi
build/tools/qdiskset/qdiskset build --force --layout demo/floppies/layout.txt build/demo/page-game \
  "$page/demo/disks" >/dev/null
cp build/demo/page-floppies/disk[123].img "$page/demo/floppies/"
disks=()
for d in disk1 disk2 disk3; do
  names=()
  for f in "$page/demo/disks/$d"/*; do names+=("\"$(basename "$f")\""); done
  disks+=("{\"name\":\"$d\",\"files\":[$(IFS=,; echo "${names[*]}")]}")
done
(IFS=,; echo "{\"start\":[${start_files[*]}],\"disks\":[${disks[*]}]," \
  "\"floppies\":[\"disk1.img\",\"disk2.img\",\"disk3.img\"]}") >"$page/demo/manifest.json"
# The English meanings of the screens' texts, for the screen reader region.
node web/screen-guide.mjs docs/guide-screens.md "$page/screen-guide.json"
# The page's own texts in Traditional Chinese: the catalogue of the program's messages.
node web/catalogue.mjs po/zh_TW.po "$page/messages-zh_TW.json"
# The complete corresponding source: ours at this commit (with what is changed but not yet
# committed) and the Debian source packages as apt fetched them; then the licences.
mkdir -p "$page/source"
version=$(sed -n -E 's/^project\(quorvex-setup VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
if git rev-parse --git-dir >/dev/null 2>&1; then
  tree=$(git stash create 2>/dev/null || true)
  commit=$(git rev-parse --short HEAD)
  git archive --format=tar.gz --prefix="quorvex-setup-$version/" "${tree:-HEAD}" \
    >"$page/source/quorvex-setup-$version-$commit.tar.gz"
  [ -z "$tree" ] || commit="$commit with changes not yet committed"
else
  commit="a tree outside git"
  tar -czf "$page/source/quorvex-setup-$version.tar.gz" --exclude='./build*' --exclude=node_modules \
    --transform "s,^\.,quorvex-setup-$version," .
fi
{
  echo "The complete corresponding source of this page (quorvex-setup $version, $commit):"
  echo "  quorvex-setup-$version*.tar.gz  quorvex-setup itself; web/package-lock.json names the npm"
  echo "                                packages the page takes its synthesizer and zip code from"
  for entry in "${source_packages[@]}"; do
    read -r package folder binary <<<"$entry"
    got=$(dpkg-parsechangelog -l "$deps/$(cat "$deps/$folder.unpacked")/debian/changelog" -S Version)
    file_version=$(echo "$got" | sed -E 's/^[0-9]+://')
    cp "$deps/${package}_$file_version.dsc" "$deps/${package}_$(upstream_version "$got").orig.tar."* \
       "$deps/${package}_$file_version.debian.tar."* "$page/source/"
    echo "  ${package}_$file_version.dsc and its tarballs: the Debian source package $package $got"
  done
  # npm's packages whose built code the page ships: each as installed, and where its authors
  # publish the source it was built from (the package's own repository field).
  for package in emulators js-synthesizer fflate; do
    meta=web/node_modules/$package/package.json
    [ -f "$meta" ] || continue
    read -r got repo < <(node -e 'const p = require(process.argv[1]);
      const r = typeof p.repository === "string" ? p.repository : (p.repository || {}).url || "";
      console.log(p.version, r.replace(/^git\+/, "") || "(none named)")' "$PWD/$meta")
    tar -czf "$page/source/npm-$package-$got.tar.gz" -C web/node_modules "$package"
    echo "  npm-$package-$got.tar.gz: the npm package $package $got as the page ships it;"
    echo "                                its authors publish the source of its built code at $repo"
  done
  echo "Unpack a Debian source package with: dpkg-source -x NAME.dsc"
} >"$page/source/README.txt"
cmake -DDATA=dist/licenses.json -DPLACE=page -DOUT="$page/licenses.txt" -DVERSION="$version" \
  -DSOURCE="the folder source/ beside this page (source/README.txt lists it)" -DDEPS="$deps" \
  -DNODE_MODULES=web/node_modules -DPAGE_DIR="$page" -P dist/licenses.cmake
# The service worker last: it lists and versions what is in the folder now.
node web/stamp-worker.mjs web/sw.js "$page"

if [ "$mode" = test ]; then
  exec node web/test/run-tests.mjs "$page" build
fi
exec node web/serve.mjs "$page" "${QUORVEX_WEB_PORT:-8080}"
