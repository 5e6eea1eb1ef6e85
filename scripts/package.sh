#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds quorvex-setup as a user would (CMake's default generator, no tests), makes its
# Debian package, checks it with lintian and that it depends on the package of every library
# the program opens by name, unpacks it into a throwaway root and runs the headless demo from
# there with the build folder moved away: it must install, and play its tune through the
# libraries it opened.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
scripts/setup.sh --dev --no-build

# Debian's own build flags, hardening included (stack protector, _FORTIFY_SOURCE, relro and
# bind-now), as a package built by dpkg would get them; given on every configure, so a build
# folder made earlier without them gets them too. CMake has no CPPFLAGS: they go with the
# compilers' flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvex-setup_*.deb)
echo "package: $deb"
dpkg-deb -f "$deb" Depends
# lintian answers 2 for errors; warnings are printed but do not fail.
lintian --fail-on error "$deb"
# Each binary must carry the hardening (lintian only mentions its absence, as information).
if lintian --display-info "$deb" 2>/dev/null | grep "hardening-"; then
  echo "package: binaries without Debian's hardening flags" >&2
  exit 1
fi

# The libraries the program opens at run time (dlopen) are named in it as plain strings; each
# one's package must be a dependency, since dpkg-shlibdeps sees only the linked ones.
depends=$(dpkg-deb -f "$deb" Depends)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; [ -d "$build.away" ] && mv "$build.away" "$build"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
exe="$scratch/root/usr/bin/quorvex-setup"
# The Chinese catalogue comes with the package, and the unpacked program finds it beside itself.
test -s "$scratch/root/usr/share/locale/zh_TW/LC_MESSAGES/quorvex-setup.mo"
if ! LANGUAGE=zh_TW LANG=C.UTF-8 "$exe" --help | grep -q '^用法: quorvex-setup'; then
  echo "package: the unpacked program does not speak Traditional Chinese" >&2
  exit 1
fi
linked=$(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for soname in $(strings -a "$exe" | grep -E '^lib[A-Za-z0-9_.+-]*\.so\.[0-9]+$' | sort -u); do
  echo "$linked" | grep -qxF "$soname" && continue  # dpkg-shlibdeps has seen it
  pkg=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n1 | cut -d: -f1)
  [ -n "$pkg" ] || { echo "package: no installed package holds $soname" >&2; exit 1; }
  if ! echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | grep -qx "$pkg"; then
    echo "package: the program opens $soname but Depends lacks $pkg: $depends" >&2
    exit 1
  fi
done
mv "$build" "$build.away"
# The demo plays twice: on the card's FM chip (the default), then through the soundfont.
for device in fm soundfont; do
  rm -rf "$scratch/data"
  out=$(cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$scratch/data" \
    LD_DEBUG=files "$scratch/root/usr/bin/quorvex-setup" --demo --midi-device "$device" 2>&1)
  echo "$out" | grep -q "qel1.exe: the demo game was started in" || {
    echo "$out"
    echo "package: the demo ($device) from the unpacked package did not start the game" >&2
    exit 1
  }
  test -s "$scratch/data/quorvex-setup/demo/hd/QEL/CONFIG.INI"
  test -s "$scratch/data/quorvex-setup/demo/screens/15-before-quitting.png"
  # It played: the FM run never opens FluidSynth, the soundfont run does.
  opened=no
  echo "$out" | grep -q "file=libfluidsynth.so.3 .*dynamically loaded by" && opened=yes
  if [ "$device" = fm ] && [ $opened = yes ]; then
    echo "package: the FM demo opened FluidSynth" >&2
    exit 1
  elif [ "$device" = soundfont ] && [ $opened = no ]; then
    echo "package: the soundfont demo from the unpacked package did not open the synthesizer" >&2
    exit 1
  fi
  python3 - "$scratch/data/quorvex-setup/demo/screens/sound.wav" "$device" <<'EOF_PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"data") + 8
samples = struct.unpack_from("<%dh" % ((len(data) - at) // 2), data, at)
if max(abs(s) for s in samples) < 1000:
    sys.exit("package: the demo's recording (%s) is silent" % sys.argv[2])
EOF_PY
done
"$scratch/root/usr/bin/qdiskset" verify "$scratch/root/usr/share/quorvex-setup/demo/floppies" >/dev/null
echo "package: the demo ran from the unpacked package"
