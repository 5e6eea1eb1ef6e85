#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds and runs quorvex-setup on its demo machine: the demo game's three floppies
# in A:, an empty hard disk C: and the demo start directory. With a display it opens the
# window; without one it installs the demo game headless with the demo's own run script,
# sets the sound card, plays a test tune, quits into the game, and says where the files,
# the screenshots and the recorded sound are.
# Usage: scripts/demo.sh [quorvex-setup options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/src/quorvex-setup --demo "$@"
