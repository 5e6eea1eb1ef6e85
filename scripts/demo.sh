#!/usr/bin/env bash
# Sets up, builds and runs quorvex-setup on its demo start directory (title picture, main
# menu, glyph files, all made by the build). Without a display it runs a short headless tour
# of the menu and says where its screenshots are.
# Usage: scripts/demo.sh [quorvex-setup options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
start=build/demo/start
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/quorvex-setup --start "$start" "$@"
fi
out=build/demo/tour
mkdir -p "$out"
cat >"$out/tour.txt" <<'SCRIPT'
# The main menu, game setup refused before an installation, and quitting.
snap 1-menu.png
key Down
snap 2-game-setup-lit.png
key Enter
snap 3-install-first.png
key Enter
key Down x2
snap 4-quit-lit.png
key Enter
SCRIPT
(cd "$out" && ../../src/quorvex-setup --headless --start ../start --script tour.txt \
  --screenshot 5-end.png "$@")
echo "demo: no display; the headless tour's screenshots are in $out/"
