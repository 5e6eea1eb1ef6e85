#!/usr/bin/env bash
# Sets up, builds and runs quorvex-setup on its demo machine. Without a display it runs the
# demo headless with the built-in script and says where the results are.
# Usage: scripts/demo.sh [quorvex-setup options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/src/quorvex-setup --demo "$@"
